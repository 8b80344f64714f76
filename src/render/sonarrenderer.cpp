// SPDX-License-Identifier: MIT
#include "sonarrenderer.h"

#include "wholefile.h"

#include <QBuffer>
#include <QFont>
#include <QPaintEngine>
#include <QPainter>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// One pixel wide under any transformation; QPen's own default is width 1.
QPen cosmeticPen(const QColor &colour)
{
    return QPen(colour, 0);
}

int roundHalfUp(double v)
{
    return int(std::floor(v + 0.5));
}

// The sensor head's place, (cx, cx): on the vertical centre line, as far below
// the top as the half-width, so that the upper half-disc around it fills the
// width.
int centre(const QSize &size)
{
    return (size.width() - 1) / 2;
}

// Ring i is labelled after its index, not its diameter; each label sits just
// below one end of its arc.
void drawRings(QPainter &painter, const SonarScene &scene, int cx, const QFont &font)
{
    painter.save();
    QPen pen = cosmeticPen(Qt::white);
    pen.setDashPattern({2, 20, 20, 20});
    painter.setPen(pen);
    painter.setFont(font);

    const QList<int> &diameters = scene.gridDiameters;
    for (int i = 1; i < diameters.size(); ++i) {
        const int r = diameters[i];
        const int h = r / 2;
        const QString label =
            QString::number(SonarScene::RingStepMm / 10 * i) + QLatin1String("cm");
        const double left = 0.02 * r + (cx - h);
        const int y = roundHalfUp(0.18 * r + cx);
        painter.drawArc(QRectF(cx - h, cx - h, r, r), -288, 3456);
        painter.drawText(QPoint(roundHalfUp(left), y), label);
        painter.drawText(QPoint(roundHalfUp(left + 0.92 * r + (3 * i - 24)), y), label);
    }
    painter.restore();
}

// The servo range of a sweep of areaLimit degrees, about straight up.
void drawSector(QPainter &painter, const SonarScene &scene, int cx)
{
    painter.save();
    painter.setPen(cosmeticPen(Qt::green));
    const int start = (180 - scene.areaLimit) / 2;
    painter.drawPie(QRectF(cx - 410, cx - 410, 820, 820), start * 16, scene.areaLimit * 16);
    painter.restore();
}

// A body with three sensor cups in front, turned to the beam.
void drawHead(QPainter &painter, const SonarScene &scene, int cx)
{
    painter.save();
    painter.setPen(cosmeticPen(Qt::black));
    painter.setBrush(QColor(Qt::red));
    painter.translate(cx, cx);
    painter.rotate(-scene.beamAngle);
    painter.drawRect(QRect(-25, 0, 50, 5));
    for (const int left : {-25, -7, 10})
        painter.drawPie(QRectF(left, -12, 15, 15), 2880, 2880);
    painter.restore();
}

// Each marker is a disc 4 pixels across whose top-left corner is the stored
// point, in the beam's frame at the time of the measurement.
void drawMarkers(QImage &layer, const SonarScene &scene, int cx, const QList<qsizetype> &which)
{
    QPainter painter(&layer);
    painter.setPen(cosmeticPen(Qt::red));
    painter.setBrush(QColor(Qt::yellow));
    for (const qsizetype i : which) {
        painter.resetTransform();
        painter.translate(cx, cx);
        painter.rotate(scene.pointAngles[i]);
        painter.drawPie(QRectF(scene.points[i], QSizeF(4, 4)), 0, 5760);
    }
}

// A marker as drawn: its corner and its rotation.
struct MarkerKey
{
    int x, y, angle;
    bool operator==(const MarkerKey &other) const
    {
        return x == other.x && y == other.y && angle == other.angle;
    }
};

size_t qHash(const MarkerKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.x, key.y, key.angle);
}

// A marker drawn again over itself changes no pixel, and each pixel takes the
// colour of the latest marker over it; so drawing each distinct marker once,
// where it last comes in the order, gives the very same layer. Sweeps of a
// room that stays still repeat a few hundred markers over and over.
QList<qsizetype> latestDistinctMarkers(const SonarScene &scene, qsizetype from = 0)
{
    QSet<MarkerKey> seen;
    QList<qsizetype> latest;
    for (qsizetype i = scene.points.size(); i-- > from;) {
        const MarkerKey key{scene.points[i].x(), scene.points[i].y(), scene.pointAngles[i]};
        if (seen.contains(key))
            continue;
        seen.insert(key);
        latest.append(i);
    }
    std::reverse(latest.begin(), latest.end());
    return latest;
}

// Drawn without antialiasing, a marker leaves only opaque pixels and the rest
// stays fully transparent, so laying the layer over the picture gives exactly
// the pixels of drawing the markers onto it. Premultiplied ARGB32 is the
// format the raster engine composes without conversion.
QImage markerLayer(const SonarScene &scene, const QSize &size, qreal scale)
{
    QImage layer(size * scale, QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull())
        return layer;
    layer.setDevicePixelRatio(scale);
    layer.fill(Qt::transparent);
    drawMarkers(layer, scene, centre(size), latestDistinctMarkers(scene));
    return layer;
}

} // namespace

// What comes later covers what came before: rings, sector, echoes, then the
// head over them.
void SonarRenderer::paint(QPainter &painter, const SonarScene &scene, const QSize &size,
                          const QFont &font, qreal keptScale)
{
    const int cx = centre(size);
    drawRings(painter, scene, cx, font);
    if (scene.areaLimitEnabled)
        drawSector(painter, scene, cx);
    // The device painted at last, which a widget's painter redirects to.
    const qreal scale = painter.paintEngine()->paintDevice()->devicePixelRatio();
    if (scale == keptScale) {
        if (!layerFits(size, scale))
            layer = markerLayer(scene, size, scale);
        painter.drawImage(0, 0, layer);
    } else {
        painter.drawImage(0, 0, markerLayer(scene, size, scale));
    }
    drawHead(painter, scene, cx);
}

QImage SonarRenderer::image(const SonarScene &scene, const QSize &size, const QFont &font)
{
    QImage picture(size, QImage::Format_ARGB32);
    if (picture.isNull())
        return picture;
    picture.fill(Qt::black);
    QPainter painter(&picture);
    paint(painter, scene, size, font);
    return picture;
}

void SonarRenderer::echoAdded(const SonarScene &scene, const QSize &size)
{
    if (!layer.isNull() && layerFits(size, layer.devicePixelRatio()))
        drawMarkers(layer, scene, centre(size), {scene.points.size() - 1});
}

// Drawn over the kept layer, as each in turn would be.
void SonarRenderer::echoesAdded(const SonarScene &scene, const QSize &size, qsizetype from)
{
    if (!layer.isNull() && layerFits(size, layer.devicePixelRatio()))
        drawMarkers(layer, scene, centre(size), latestDistinctMarkers(scene, from));
}

void SonarRenderer::echoesCleared()
{
    layer.fill(Qt::transparent);
}

void SonarRenderer::echoesReplaced()
{
    layer = QImage();
}

bool SonarRenderer::layerFits(const QSize &size, qreal scale) const
{
    return !layer.isNull() && layer.size() == size * scale && layer.devicePixelRatio() == scale;
}

QString pngFileName(const QString &fileName)
{
    if (fileName.contains(QLatin1String(".png"), Qt::CaseInsensitive))
        return fileName;
    return fileName + QLatin1String(".png");
}

// Encoded in memory, as the toolkit's PNG writer leaks when its device fails
// part-way.
QByteArray encodePng(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    if (!image.save(&buffer, "PNG"))
        return QByteArray();
    return png;
}

bool writePng(const QImage &image, const QString &fileName, QString *reason)
{
    return writePngBytes(encodePng(image), fileName, reason);
}

// Written beside the target and renamed over it only when complete, so that a
// full disk leaves an earlier image as it was.
bool writePngBytes(const QByteArray &png, const QString &fileName, QString *reason)
{
    if (png.isEmpty()) {
        *reason = QStringLiteral("nie mozna zakodowac obrazu");
        return false;
    }
    return writeWholeFile(fileName, png, reason);
}
