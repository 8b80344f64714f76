// SPDX-License-Identifier: MIT
#ifndef SONARRENDERER_H
#define SONARRENDERER_H

#include "sonarscene.h"
#include "viewtransform.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <optional>

class QFont;
class QPainter;

// Paints the sonar picture of a scene over a black background: range rings
// with their labels, the sector, the guard zone, the echoes, then the head
// over them, and a legend of the echoes' colours when they are not the
// picture's own. The echo markers are kept in a layer of their own between
// paints, so that a paint costs the same however many echoes have gathered;
// a pan moves the layer and draws only the markers it brings into sight.
// Where the echoes age, a second layer keeps for each marker pixel its shot's
// time and side, and the shown layer is coloured from it anew only when a
// step of time has passed.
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

    // The scene's last shot was just stored, with an echo or without.
    void shotAdded(const SonarScene &scene);
    // The scene's shots from the one of echo index from on were just added.
    void echoesAdded(const SonarScene &scene, qsizetype from);
    // The scene's echoes from its shown ones up to shownBefore were just
    // hidden, as a replay's step back hides them.
    void echoesHidden(const SonarScene &scene, qsizetype shownBefore);
    void echoesCleared();
    // The echoes changed in some other way: the next paint draws them anew.
    void echoesReplaced();
    // While a pan is dragged, a paint shows the kept layer moved with the
    // picture, without the markers that the pan brings into sight: a step
    // costs no more than a paint without echoes, and one pass over the layer
    // where the echoes have aged a step. The first paint after the drag draws
    // them.
    void setDragging(bool dragging);

    // When, in the scene's time, the picture next changes with no shot
    // coming, as its echoes age; none when it stays as it is.
    std::optional<qint64> nextChange(const SonarScene &scene) const;

private:
    bool layerFits(const SonarScene &scene, const ViewTransform &view, qreal scale) const;
    void remakeLayer(const SonarScene &scene, const ViewTransform &view, qreal scale);
    void moveLayer(const SonarScene &scene, const ViewTransform &view, QPoint shift);
    void followAge(const SonarScene &scene);
    QList<qsizetype> markersTouching(const SonarScene &scene, const QRect &pixels) const;
    void drawLatest(const SonarScene &scene);
    bool alive(const SonarScene &scene, qsizetype echo) const;
    QRect drawTimes(QImage &target, const SonarScene &scene, const ViewTransform &view,
                    const QList<qsizetype> &which);
    void shade(const SonarScene &scene);
    void colourFromTimes(const QRect &pixels);

    QImage layer;            // transparent where no marker is
    ViewTransform layerView; // where its markers were drawn
    Trails layerTrails;      // how they were coloured
    qint64 layerStep = 0;    // the step of time it shows, when the echoes age
    QImage times;            // per marker pixel: its part, side and shot time
    qint64 timeBase = 0;     // the shot time of times' 0
    bool timesOverflow = false;
    QList<QRgb> shades; // the shown colour of each part, side and age in times
    bool dragging = false;
};

// Where the picture of a view in that font shows the legend of trails' colours,
// in the view's own pixels; empty when it shows none.
QRect legendBox(const Trails &trails, const QFont &font);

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
