// SPDX-License-Identifier: MIT
#include "rysowanie.h"

#include "echoposition.h"
#include "viewscale.h"
#include "wholefile.h"

#include <QBuffer>
#include <QPaintEngine>
#include <QPainter>
#include <QPalette>
#include <QSet>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// One pixel wide under any transformation; QPen's own default is width 1.
QPen cosmeticPen(const QColor &colour)
{
    return QPen(colour, 0);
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

int roundHalfUp(double v)
{
    return int(std::floor(v + 0.5));
}

// The distance between neighbouring range rings, and the number of rings.
constexpr int RingStepMm = 200;
constexpr int RingCount = 10;

// Ring i in view pixels, so that it lies at the distance its label gives.
int ringDiameter(int i)
{
    return roundHalfUp(2 * RingStepMm * i / MmPerViewUnit);
}

} // namespace

rysowanie::rysowanie(QWidget *parent) : QWidget(parent)
{
    // Every paint, and every render into an image, starts from black.
    setPalette(QPalette(QColor(0, 0, 0)));
    setAutoFillBackground(true);
}

void rysowanie::setAngle(int degrees)
{
    beamAngle = degrees - 90;
    update();
}

void rysowanie::setPoint(int lewy, int prawy)
{
    const std::optional<EchoPosition> echo = echoPosition(lewy, prawy, differenceLimit != 0);
    if (!echo)
        return;
    // The stored point is the top-left corner of the 4 x 4 marker.
    points.append(markerCorner(*echo));
    pointAngles.append(-beamAngle);
    if (gathering)
        return;
    // A stale layer is rebuilt with this point by the next paint.
    if (pointLayerFits())
        drawMarkers(pointLayer, {points.size() - 1});
    update();
}

void rysowanie::beginPoints()
{
    gathering = true;
}

void rysowanie::endPoints()
{
    gathering = false;
    pointLayer = QImage();
    update();
}

void rysowanie::wyczysc()
{
    points.clear();
    pointAngles.clear();
    pointLayer.fill(Qt::transparent);
    update();
}

// Read by the next setPoint only, so nothing to repaint.
void rysowanie::ogranicz(int stan)
{
    differenceLimit = stan;
}

void rysowanie::ogranicz_obszar(int stan)
{
    areaLimit = stan;
    update();
}

void rysowanie::czy_ogranicz_obszar(int stan)
{
    areaLimitEnabled = stan != 0;
    update();
}

// Appends without clearing first, as the check box only ever alternates.
// Entry 0 is never drawn; it keeps entry i for ring i.
void rysowanie::rysuj_siatke(int stan)
{
    if (stan == 0) {
        gridDiameters.clear();
    } else {
        for (int i = 0; i <= RingCount; ++i)
            gridDiameters.append(ringDiameter(i));
    }
    update();
}

void rysowanie::exportPNG(QString fileName)
{
    QImage image(size(), QImage::Format_ARGB32);
    if (!fileName.contains(QLatin1String(".png"), Qt::CaseInsensitive))
        fileName += QLatin1String(".png");
    // The automatic background fill paints every pixel, so the uninitialised
    // image needs no clearing.
    render(&image, QPoint(), QRegion(), DrawWindowBackground | DrawChildren);
    // Encoded in memory, as the toolkit's PNG writer leaks when its device
    // fails part-way; then written beside the target and renamed over it only
    // when complete, so that a full disk leaves an earlier image as it was.
    QByteArray png;
    QBuffer buffer(&png);
    QString reason;
    if (!image.save(&buffer, "PNG") || !writeWholeFile(fileName, png, &reason))
        emit exportFailed(fileName);
}

// The toolkit has already filled the background black. What comes later
// covers what came before: rings, sector, echoes, then the head over them.
void rysowanie::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawRings(painter);
    if (areaLimitEnabled)
        drawSector(painter);
    const qreal dpr = painter.paintEngine()->paintDevice()->devicePixelRatio();
    if (dpr == devicePixelRatio()) {
        if (!pointLayerFits())
            pointLayer = markerLayer(dpr);
        painter.drawImage(0, 0, pointLayer);
    } else {
        // A render at another scale than the screen's, such as an export on a
        // scaled screen: scaling the cached layer would move marker pixels.
        painter.drawImage(0, 0, markerLayer(dpr));
    }
    drawHead(painter);
}

// The sensor head's place: on the vertical centre line, as far below the top
// as the half-width, so that the upper half-disc around it fills the width.
QPoint rysowanie::origin() const
{
    const int cx = (width() - 1) / 2;
    return QPoint(cx, cx);
}

// Ring i is labelled after its index, not its diameter; each label sits just
// below one end of its arc.
void rysowanie::drawRings(QPainter &painter) const
{
    painter.save();
    QPen pen = cosmeticPen(Qt::white);
    pen.setDashPattern({2, 20, 20, 20});
    painter.setPen(pen);

    const int cx = origin().x();
    for (int i = 1; i < gridDiameters.size(); ++i) {
        const int r = gridDiameters[i];
        const int h = r / 2;
        const QString label = QString::number(RingStepMm / 10 * i) + QLatin1String("cm");
        const double left = 0.02 * r + (cx - h);
        const int y = roundHalfUp(0.18 * r + cx);
        painter.drawArc(QRectF(cx - h, cx - h, r, r), -288, 3456);
        painter.drawText(QPoint(roundHalfUp(left), y), label);
        painter.drawText(QPoint(roundHalfUp(left + 0.92 * r + (3 * i - 24)), y), label);
    }
    painter.restore();
}

// The servo range of a sweep of areaLimit degrees, about straight up.
void rysowanie::drawSector(QPainter &painter) const
{
    painter.save();
    painter.setPen(cosmeticPen(Qt::green));
    const QPoint o = origin();
    const int start = (180 - areaLimit) / 2;
    painter.drawPie(QRectF(o.x() - 410, o.y() - 410, 820, 820), start * 16, areaLimit * 16);
    painter.restore();
}

// A body with three sensor cups in front, turned to the beam.
void rysowanie::drawHead(QPainter &painter) const
{
    painter.save();
    painter.setPen(cosmeticPen(Qt::black));
    painter.setBrush(QColor(Qt::red));
    painter.translate(origin());
    painter.rotate(-beamAngle);
    painter.drawRect(QRect(-25, 0, 50, 5));
    for (const int left : {-25, -7, 10})
        painter.drawPie(QRectF(left, -12, 15, 15), 2880, 2880);
    painter.restore();
}

bool rysowanie::pointLayerFits() const
{
    const qreal dpr = devicePixelRatio();
    return !pointLayer.isNull() && pointLayer.size() == size() * dpr &&
           pointLayer.devicePixelRatio() == dpr;
}

// Drawn without antialiasing, a marker leaves only opaque pixels and the rest
// stays fully transparent, so laying the layer over the picture gives exactly
// the pixels of drawing the markers onto it. Premultiplied ARGB32 is the
// format the raster engine composes without conversion.
QImage rysowanie::markerLayer(qreal dpr) const
{
    QImage layer(size() * dpr, QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull())
        return layer;
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    drawMarkers(layer, latestDistinctMarkers());
    return layer;
}

// A marker drawn again over itself changes no pixel, and each pixel takes the
// colour of the latest marker over it; so drawing each distinct marker once,
// where it last comes in the order, gives the very same layer. Sweeps of a
// room that stays still repeat a few hundred markers over and over.
QList<qsizetype> rysowanie::latestDistinctMarkers() const
{
    QSet<MarkerKey> seen;
    QList<qsizetype> latest;
    for (qsizetype i = points.size(); i-- > 0;) {
        const MarkerKey key{points[i].x(), points[i].y(), pointAngles[i]};
        if (seen.contains(key))
            continue;
        seen.insert(key);
        latest.append(i);
    }
    std::reverse(latest.begin(), latest.end());
    return latest;
}

// Each marker is a disc 4 pixels across whose top-left corner is the stored
// point, in the beam's frame at the time of the measurement.
void rysowanie::drawMarkers(QImage &layer, const QList<qsizetype> &which) const
{
    QPainter painter(&layer);
    painter.setPen(cosmeticPen(Qt::red));
    painter.setBrush(QColor(Qt::yellow));
    const QPoint o = origin();
    for (const qsizetype i : which) {
        painter.resetTransform();
        painter.translate(o);
        painter.rotate(pointAngles[i]);
        painter.drawPie(QRectF(points[i], QSizeF(4, 4)), 0, 5760);
    }
}
