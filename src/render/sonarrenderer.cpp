// SPDX-License-Identifier: MIT
#include "sonarrenderer.h"

#include "viewscale.h"
#include "wholefile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFont>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// One pixel wide under any transformation; QPen's own default is width 1.
QPen cosmeticPen(const QColor &colour)
{
    return QPen(colour, 0);
}

// Orange and vermilion of the palette that the common colour-vision
// deficiencies tell apart.
const QColor ZoneColour(230, 159, 0);
const QColor ZoneAlarmColour(213, 94, 0);

int roundHalfUp(double v)
{
    return int(std::floor(v + 0.5));
}

// Ring i is labelled after its index, not its diameter; each label sits just
// below one end of its arc, at the ring's scale in the view; the step between
// label and arc end stays in pixels, as the text does.
void drawRings(QPainter &painter, const SonarScene &scene, const ViewTransform &view,
               const QFont &font)
{
    painter.save();
    QPen pen = cosmeticPen(Qt::white);
    pen.setDashPattern({2, 20, 20, 20});
    painter.setPen(pen);
    painter.setFont(font);

    const QPointF o = view.pole();
    const double k = view.scale();
    const QList<int> &diameters = scene.gridDiameters;
    for (int i = 1; i < diameters.size(); ++i) {
        const double r = k * diameters[i];
        const double h = k * (diameters[i] / 2);
        const QString label =
            QString::number(SonarScene::RingStepMm / 10 * i) + QLatin1String("cm");
        const double left = 0.02 * r + (o.x() - h);
        const int y = roundHalfUp(0.18 * r + o.y());
        painter.drawArc(QRectF(o.x() - h, o.y() - h, r, r), -288, 3456);
        painter.drawText(QPoint(roundHalfUp(left), y), label);
        painter.drawText(QPoint(roundHalfUp(left + 0.92 * r + (3 * i - 24)), y), label);
    }
    painter.restore();
}

// The servo range of a sweep of areaLimit degrees, about straight up, out to
// 410 units.
void drawSector(QPainter &painter, const SonarScene &scene, const ViewTransform &view)
{
    painter.save();
    painter.setPen(cosmeticPen(Qt::green));
    const int start = (180 - scene.areaLimit) / 2;
    const QPointF o = view.pole();
    const double r = 410 * view.scale();
    painter.drawPie(QRectF(o.x() - r, o.y() - r, 2 * r, 2 * r), start * 16, scene.areaLimit * 16);
    painter.restore();
}

// The ring sector between the zone's ranges and bearings, faintly filled so
// that it shows where it lies, strongly while lit; under the echoes, so that
// an intruder's marker shows over it.
void drawGuardZone(QPainter &painter, const SonarScene &scene, const ViewTransform &view)
{
    const GuardZone &zone = *scene.guardZone;
    const QPointF o = view.pole();
    const double pixelsPerMm = view.scale() / MmPerViewUnit;
    const auto around = [&o](double radius) {
        return QRectF(o.x() - radius, o.y() - radius, 2 * radius, 2 * radius);
    };
    const QRectF outer = around(zone.farMm * pixelsPerMm);
    const QRectF inner = around(zone.nearMm * pixelsPerMm);
    QPainterPath path;
    if (zone.width() >= 360) {
        path.addEllipse(outer);
        path.addEllipse(inner);
    } else {
        path.arcMoveTo(outer, zone.firstBearing());
        path.arcTo(outer, zone.firstBearing(), zone.width());
        // A zone from the head itself has no inner arc, which the path
        // would leave out altogether: its corner is the head.
        if (inner.isEmpty())
            path.lineTo(o);
        else
            path.arcTo(inner, zone.lastBearing(), -zone.width());
        path.closeSubpath();
    }
    const bool lit = scene.guardZoneLit;
    QColor colour = lit ? ZoneAlarmColour : ZoneColour;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, lit ? 2 : 0));
    colour.setAlpha(lit ? 140 : 40);
    painter.setBrush(colour);
    painter.drawPath(path);
    painter.restore();
}

// A body with three sensor cups in front, turned to the beam; the same size
// at any scale.
void drawHead(QPainter &painter, const SonarScene &scene, const ViewTransform &view)
{
    painter.save();
    painter.setPen(cosmeticPen(Qt::black));
    painter.setBrush(QColor(Qt::red));
    painter.translate(view.pole());
    painter.rotate(-scene.beamAngle);
    painter.drawRect(QRect(-25, 0, 50, 5));
    for (const int left : {-25, -7, 10})
        painter.drawPie(QRectF(left, -12, 15, 15), 2880, 2880);
    painter.restore();
}

// Each marker is a disc 4 pixels across whose top-left corner is the stored
// point, in the beam's frame at the time of the measurement; at another scale
// its centre moves with the picture and its size stays.
void drawMarkers(QImage &layer, const SonarScene &scene, const ViewTransform &view,
                 const QList<qsizetype> &which)
{
    QPainter painter(&layer);
    painter.setPen(cosmeticPen(Qt::red));
    painter.setBrush(QColor(Qt::yellow));
    const double k = view.scale();
    const QPointF half(2, 2);
    const QList<StoredEcho> &echoes = scene.store.echoes();
    for (const qsizetype i : which) {
        painter.resetTransform();
        painter.translate(view.pole());
        painter.rotate(echoes[i].rotation);
        painter.drawPie(QRectF(k * (QPointF(echoes[i].corner) + half) - half, QSizeF(4, 4)), 0,
                        5760);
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
// room that stays still repeat a few hundred markers over and over. Only the
// markers wanted are drawn: those that can touch the pixels to be drawn.
template <typename Wanted>
QList<qsizetype> latestDistinctMarkers(const SonarScene &scene, qsizetype from, Wanted wanted)
{
    QSet<MarkerKey> seen;
    QList<qsizetype> latest;
    const QList<StoredEcho> &echoes = scene.store.echoes();
    for (qsizetype i = scene.store.shownEchoes(); i-- > from;) {
        if (!wanted(echoes[i]))
            continue;
        const MarkerKey key{echoes[i].corner.x(), echoes[i].corner.y(), echoes[i].rotation};
        if (seen.contains(key))
            continue;
        seen.insert(key);
        latest.append(i);
    }
    std::reverse(latest.begin(), latest.end());
    return latest;
}

QList<qsizetype> latestDistinctMarkers(const SonarScene &scene, qsizetype from = 0)
{
    return latestDistinctMarkers(scene, from, [](const StoredEcho &) { return true; });
}

// The pixels of the layer a marker may touch, its outline and the rounding of
// its place included.
QRectF markerReach(const StoredEcho &echo, const ViewTransform &view, qreal scale)
{
    const QPointF centre = QTransform()
                               .rotate(echo.rotation)
                               .map(view.scale() * (QPointF(echo.corner) + QPointF(2, 2)));
    const double reach = 2 * scale + 3;
    const QPointF at = (view.pole() + centre) * scale;
    return QRectF(at.x() - reach, at.y() - reach, 2 * reach, 2 * reach);
}

// Drawn without antialiasing, a marker leaves only opaque pixels and the rest
// stays fully transparent, so laying the layer over the picture gives exactly
// the pixels of drawing the markers onto it. Premultiplied ARGB32 is the
// format the raster engine composes without conversion.
QImage markerLayer(const SonarScene &scene, const ViewTransform &view, qreal scale,
                   const QList<qsizetype> &which)
{
    QImage layer(view.size() * scale, QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull())
        return layer;
    layer.setDevicePixelRatio(scale);
    layer.fill(Qt::transparent);
    drawMarkers(layer, scene, view, which);
    return layer;
}

QImage markerLayer(const SonarScene &scene, const ViewTransform &view, qreal scale)
{
    return markerLayer(scene, view, scale, latestDistinctMarkers(scene));
}

// A pan of the picture by whole pixels of the layer moves every marker by as
// many: the pixels the layer moves to.
std::optional<QPoint> wholePixels(const QPointF &move)
{
    const QPoint whole = move.toPoint();
    if (qAbs(move.x() - whole.x()) > 1e-6 || qAbs(move.y() - whole.y()) > 1e-6)
        return std::nullopt;
    return whole;
}

} // namespace

// What comes later covers what came before: rings, sector, guard zone, echoes,
// then the head over them.
void SonarRenderer::paint(QPainter &painter, const SonarScene &scene, const ViewTransform &view,
                          const QFont &font, qreal keptScale)
{
    drawRings(painter, scene, view, font);
    if (scene.areaLimitEnabled)
        drawSector(painter, scene, view);
    if (scene.guardZone)
        drawGuardZone(painter, scene, view);
    // The device painted at last, which a widget's painter redirects to.
    const qreal scale = painter.paintEngine()->paintDevice()->devicePixelRatio();
    if (scale == keptScale) {
        const bool panned =
            !layer.isNull() && layer.devicePixelRatio() == scale && layerView.isPanOf(view);
        const QPointF move = (view.pole() - layerView.pole()) * scale;
        const std::optional<QPoint> shift = wholePixels(move);
        if (panned && dragging) {
            painter.drawImage(QPointF(move.toPoint()) / scale, layer);
        } else {
            if (panned && shift && !shift->isNull())
                moveLayer(scene, view, *shift);
            else if (!layerFits(view, scale))
                remakeLayer(scene, view, scale);
            painter.drawImage(0, 0, layer);
        }
    } else {
        painter.drawImage(0, 0, markerLayer(scene, view, scale));
    }
    drawHead(painter, scene, view);
}

QImage SonarRenderer::image(const SonarScene &scene, const ViewTransform &view, const QFont &font)
{
    QImage picture(view.size(), QImage::Format_ARGB32);
    if (picture.isNull())
        return picture;
    picture.fill(Qt::black);
    QPainter painter(&picture);
    paint(painter, scene, view, font);
    return picture;
}

// Where the layer's markers lie, which a view moved since may yet take over.
void SonarRenderer::echoAdded(const SonarScene &scene)
{
    if (!layer.isNull())
        drawMarkers(layer, scene, layerView, {scene.store.shownEchoes() - 1});
}

// Drawn over the kept layer, as each in turn would be.
void SonarRenderer::echoesAdded(const SonarScene &scene, qsizetype from)
{
    if (!layer.isNull())
        drawMarkers(layer, scene, layerView, latestDistinctMarkers(scene, from));
}

void SonarRenderer::echoesCleared()
{
    layer.fill(Qt::transparent);
}

void SonarRenderer::echoesReplaced()
{
    layer = QImage();
}

void SonarRenderer::remakeLayer(const SonarScene &scene, const ViewTransform &view, qreal scale)
{
    layer = markerLayer(scene, view, scale);
    layerView = view;
}

void SonarRenderer::setDragging(bool on)
{
    dragging = on;
}

// The layer moved by shift pixels of its own keeps its pixels but for bands
// along its old edges and its new ones, where a marker cut off by an edge may
// differ by a pixel from one drawn whole; those bands and what the pan brings
// into sight are drawn anew, with every marker that can touch them, so that
// each pixel is the one a layer drawn afresh would have.
void SonarRenderer::moveLayer(const SonarScene &scene, const ViewTransform &view, QPoint shift)
{
    constexpr int CutReach = 8;
    const qreal scale = layer.devicePixelRatio();
    const QRect whole(QPoint(), layer.size());
    const QMargins cut(CutReach, CutReach, CutReach, CutReach);
    const QRectF kept = whole.translated(shift).marginsRemoved(cut) & whole.marginsRemoved(cut);
    const QRectF inside(whole);
    QImage moved =
        markerLayer(scene, view, scale, latestDistinctMarkers(scene, 0, [&](const StoredEcho &e) {
                        const QRectF reach = markerReach(e, view, scale);
                        return reach.intersects(inside) && !kept.contains(reach);
                    }));
    if (moved.isNull()) {
        layer = moved;
        return;
    }
    moved.setDevicePixelRatio(1);
    layer.setDevicePixelRatio(1);
    {
        QPainter painter(&moved);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setClipRect(kept.toRect());
        painter.drawImage(shift, layer);
    }
    moved.setDevicePixelRatio(scale);
    layer = moved;
    layerView = view;
}

bool SonarRenderer::layerFits(const ViewTransform &view, qreal scale) const
{
    return !layer.isNull() && layerView == view && layer.devicePixelRatio() == scale;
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
        *reason = QCoreApplication::translate("SonarRenderer", "nie mozna zakodowac obrazu");
        return false;
    }
    return writeWholeFile(fileName, png, reason);
}
