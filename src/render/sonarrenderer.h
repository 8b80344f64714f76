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
// paint costs the same however many echoes have gathered; a pan moves the
// layer and draws only the markers it brings into sight.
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
    void echoAdded(const SonarScene &scene);
    // The scene's echoes from index from on were just added.
    void echoesAdded(const SonarScene &scene, qsizetype from);
    void echoesCleared();
    // The echoes changed in some other way: the next paint draws them anew.
    void echoesReplaced();
    // While a pan is dragged, a paint shows the kept layer moved with the
    // picture, without the markers that the pan brings into sight: a step
    // costs no more than a paint without echoes. The first paint after the
    // drag draws them.
    void setDragging(bool dragging);

private:
    bool layerFits(const ViewTransform &view, qreal scale) const;
    void remakeLayer(const SonarScene &scene, const ViewTransform &view, qreal scale);
    void moveLayer(const SonarScene &scene, const ViewTransform &view, QPoint shift);

    QImage layer;            // transparent where no marker is
    ViewTransform layerView; // where its markers were drawn
    bool dragging = false;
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
