// SPDX-License-Identifier: MIT
#ifndef SONARRENDERER_H
#define SONARRENDERER_H

#include "sonarscene.h"
#include "viewtransform.h"

#include <QImage>
#include <QList>
#include <QString>

class QFont;
class QPainter;

// Paints the sonar picture of a scene over a black background: range rings
// with their labels, the sector, the guard zone, the echoes, then the head
// over them. The
// echo markers are kept in a layer of their own between paints, so that a
// paint costs the same however many echoes have gathered.
class SonarRenderer
{
public:
    // The picture for a view of the given place and font. The layer is kept at
    // keptScale, the scale of the screen; a paint onto a device of another
    // scale, such as an image rendered from a scaled screen, draws a layer of
    // its own, as scaling the kept one would move marker pixels.
    void paint(QPainter &painter, const SonarScene &scene, const ViewTransform &view,
               const QFont &font, qreal keptScale = 1);
    // The whole picture in a 32-bit ARGB image of the view's size.
    QImage image(const SonarScene &scene, const ViewTransform &view, const QFont &font);

    // The scene's last echo was just added: drawn onto the kept layer at once.
    void echoAdded(const SonarScene &scene, const ViewTransform &view);
    // The scene's echoes from index from on were just added.
    void echoesAdded(const SonarScene &scene, const ViewTransform &view, qsizetype from);
    void echoesCleared();
    // The echoes changed in some other way: the next paint draws them anew.
    void echoesReplaced();

private:
    bool layerFits(const ViewTransform &view, qreal scale) const;

    QImage layer;            // transparent where no marker is
    ViewTransform layerView; // where its markers were drawn
};

// fileName with ".png" appended unless it holds ".png" in any case.
QString pngFileName(const QString &fileName);
// The image in PNG, as the toolkit's writer encodes it by default; empty when
// it cannot. Safe on any thread.
QByteArray encodePng(const QImage &image);
// Encodes image as PNG and writes it whole or not at all. False with *reason.
bool writePng(const QImage &image, const QString &fileName, QString *reason);
// Writes bytes encoded by encodePng() whole or not at all. False with *reason.
bool writePngBytes(const QByteArray &png, const QString &fileName, QString *reason);

#endif // SONARRENDERER_H
