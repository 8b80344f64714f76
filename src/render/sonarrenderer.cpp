// SPDX-License-Identifier: MIT
#include "sonarrenderer.h"

#include "viewscale.h"
#include "wholefile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QSet>

#include <algorithm>
#include <array>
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

constexpr int LegendSwatch = 8;
constexpr int LegendMargin = 6;

// In the top left corner, where the rings leave room: a swatch and a text for
// each colour, over a dimmed ground that keeps them readable on the rings.
void drawLegend(QPainter &painter, const Trails &trails, const QFont &font)
{
    const QRect box = legendBox(trails, font);
    if (box.isEmpty())
        return;
    const QList<Trails::LegendEntry> entries = trails.legend();
    painter.save();
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int line = metrics.height();
    const int swatch = LegendSwatch;
    const int margin = LegendMargin;
    painter.fillRect(box, QColor(0, 0, 0, 176));
    painter.setPen(cosmeticPen(Qt::white));
    const int left = box.left() + margin;
    int baseline = box.top() + margin + metrics.ascent();
    painter.drawText(QPoint(left, baseline), trails.legendTitle());
    for (const Trails::LegendEntry &entry : entries) {
        baseline += line;
        const int middle = baseline - metrics.ascent() + line / 2;
        painter.setPen(cosmeticPen(QColor::fromRgb(entry.colour)));
        painter.setBrush(QColor::fromRgb(entry.colour));
        painter.drawEllipse(QRect(left, middle - swatch / 2, swatch, swatch));
        painter.setPen(cosmeticPen(Qt::white));
        painter.drawText(QPoint(left + swatch + margin, baseline), entry.text);
    }
    painter.restore();
}

// Each marker is a disc 4 pixels across whose top-left corner is the stored
// point, in the beam's frame at the time of the measurement; at another scale
// its centre moves with the picture and its size stays.
void drawMarker(QPainter &painter, const ViewTransform &view, const StoredEcho &echo)
{
    const QPointF half(2, 2);
    painter.resetTransform();
    painter.translate(view.pole());
    painter.rotate(echo.rotation);
    const QRectF disc(view.scale() * (QPointF(echo.corner) + half) - half, QSizeF(4, 4));
    painter.drawPie(disc, 0, 5760);
}

// The markers in the picture's own colours: yellow outlined in red.
void drawMarkers(QImage &layer, const SonarScene &scene, const ViewTransform &view,
                 const QList<qsizetype> &which)
{
    QPainter painter(&layer);
    painter.setPen(cosmeticPen(Qt::red));
    painter.setBrush(QColor(Qt::yellow));
    const QList<StoredEcho> &echoes = scene.store.echoes();
    for (const qsizetype i : which)
        drawMarker(painter, view, echoes[i]);
}

qint64 shotTime(const SonarScene &scene, qsizetype echo)
{
    return scene.store.shots().at(scene.store.echoes().at(echo).shot).timeMs;
}

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - (a % b != 0 && a < 0);
}

// The picture of aging echoes changes in steps: a thirtieth of the time they
// fade over, or a second where only their colour tells their age.
qint64 stepMs(const Trails &trails)
{
    return trails.fadeMs() > 0 ? trails.fadeMs() / 30 : 1000;
}

qint64 stepOf(const SonarScene &scene)
{
    return floorDiv(scene.pictureTime(), stepMs(scene.trails));
}

// The markers in the colours of their sides and of their ages at a moment.
void drawColouredMarkers(QImage &layer, const SonarScene &scene, const ViewTransform &view,
                         const QList<qsizetype> &which, qint64 atMs)
{
    QPainter painter(&layer);
    const QList<StoredEcho> &echoes = scene.store.echoes();
    for (const qsizetype i : which) {
        const qint64 age = atMs - shotTime(scene, i);
        painter.setPen(cosmeticPen(QColor::fromRgba(scene.trails.outline(echoes[i].side, age))));
        painter.setBrush(QColor::fromRgba(scene.trails.fill(echoes[i].side, age)));
        drawMarker(painter, view, echoes[i]);
    }
}

// Markers whose colours do not change with time.
void drawStill(QImage &layer, const SonarScene &scene, const ViewTransform &view,
               const QList<qsizetype> &which)
{
    if (scene.trails.colours == Trails::Colours::Yellow)
        drawMarkers(layer, scene, view, which);
    else
        drawColouredMarkers(layer, scene, view, which, 0);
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
        if (!wanted(i))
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
    return latestDistinctMarkers(scene, from, [](qsizetype) { return true; });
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

// A pan of the picture by whole pixels of the layer moves every marker by as
// many: the pixels the layer moves to.
std::optional<QPoint> wholePixels(const QPointF &move)
{
    const QPoint whole = move.toPoint();
    if (qAbs(move.x() - whole.x()) > 1e-6 || qAbs(move.y() - whole.y()) > 1e-6)
        return std::nullopt;
    return whole;
}

// Drawn without antialiasing, a marker leaves only opaque pixels and the rest
// stays fully transparent, so laying the layer over the picture gives exactly
// the pixels of drawing the markers onto it. Premultiplied ARGB32 is the
// format the raster engine composes without conversion.
QImage blankLayer(const ViewTransform &view, qreal scale)
{
    QImage layer(view.size() * scale, QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull())
        return layer;
    layer.setDevicePixelRatio(scale);
    layer.fill(Qt::transparent);
    return layer;
}

// How a marker pixel of the times layer is coded, in its opaque colour's 24
// bits: the part (outline 0, fill 1), the side, and the shot's time in tenths
// of a second from the layer's base.
constexpr qint64 TimeQuantumMs = 100;
constexpr int TimeBits = 21;
constexpr qint64 LatestTimeCode = (qint64(1) << TimeBits) - 1;
constexpr int SideCount = 3;

QRgb timeCode(int part, EchoSide side, qint64 code)
{
    return 0xff000000u | quint32(part) << 23 | quint32(side) << TimeBits | quint32(code);
}

} // namespace

QRect legendBox(const Trails &trails, const QFont &font)
{
    const QList<Trails::LegendEntry> entries = trails.legend();
    if (entries.isEmpty())
        return QRect();
    const QFontMetrics metrics(font);
    int textWidth = metrics.horizontalAdvance(trails.legendTitle());
    for (const Trails::LegendEntry &entry : entries)
        textWidth =
            qMax(textWidth, LegendSwatch + LegendMargin + metrics.horizontalAdvance(entry.text));
    return QRect(8, 8, textWidth + 2 * LegendMargin,
                 (entries.size() + 1) * metrics.height() + 2 * LegendMargin);
}

// What comes later covers what came before: rings, sector, guard zone, echoes,
// then the head over them, and the legend over all.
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
        const bool panned = !layer.isNull() && layer.devicePixelRatio() == scale &&
                            layerTrails == scene.trails && layerView.isPanOf(view);
        const QPointF move = (view.pole() - layerView.pole()) * scale;
        const std::optional<QPoint> shift = wholePixels(move);
        if (panned && dragging) {
            // Aging recolours the layer where it lies, so a long drag fades too.
            followAge(scene);
            painter.drawImage(QPointF(move.toPoint()) / scale, layer);
        } else {
            if (panned && shift && !shift->isNull())
                moveLayer(scene, view, *shift);
            else if (!layerFits(scene, view, scale))
                remakeLayer(scene, view, scale);
            followAge(scene);
            painter.drawImage(0, 0, layer);
        }
    } else {
        SonarRenderer unkept;
        unkept.remakeLayer(scene, view, scale);
        painter.drawImage(0, 0, unkept.layer);
    }
    drawHead(painter, scene, view);
    drawLegend(painter, scene.trails, font);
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

// The echoes have aged a step since the layer was coloured.
void SonarRenderer::followAge(const SonarScene &scene)
{
    if (!layer.isNull() && scene.trails.timed() && stepOf(scene) != layerStep) {
        layerStep = stepOf(scene);
        if (scene.trails.persistence == Trails::Persistence::Off) {
            layer.fill(Qt::transparent);
            drawLatest(scene);
        } else {
            shade(scene);
            colourFromTimes(layer.rect());
        }
    }
}

void SonarRenderer::remakeLayer(const SonarScene &scene, const ViewTransform &view, qreal scale)
{
    layer = blankLayer(view, scale);
    layerView = view;
    layerTrails = scene.trails;
    layerStep = stepOf(scene);
    times = QImage();
    if (layer.isNull())
        return;
    if (scene.trails.persistence == Trails::Persistence::Off) {
        drawLatest(scene);
    } else if (!scene.trails.timed()) {
        drawStill(layer, scene, view, latestDistinctMarkers(scene));
    } else {
        times = blankLayer(view, scale);
        // Times a day each way of the moment shown fit the code.
        timeBase = layerStep * stepMs(scene.trails) - (LatestTimeCode / 2) * TimeQuantumMs;
        drawTimes(times, scene, view,
                  latestDistinctMarkers(scene, 0, [&](qsizetype i) { return alive(scene, i); }));
        timesOverflow = false;
        shade(scene);
        colourFromTimes(layer.rect());
    }
}

// Only the latest pass of the beam, which few markers make: drawn afresh.
void SonarRenderer::drawLatest(const SonarScene &scene)
{
    drawColouredMarkers(layer, scene, layerView, scene.store.latestEchoAtEachAngle(),
                        layerStep * stepMs(scene.trails));
}

// Whether an echo still shows at the step the layer shows.
bool SonarRenderer::alive(const SonarScene &scene, qsizetype echo) const
{
    const qint64 fade = scene.trails.fadeMs();
    return fade == 0 || shotTime(scene, echo) > layerStep * stepMs(scene.trails) - fade;
}

// The device pixels the markers may have touched.
QRect SonarRenderer::drawTimes(QImage &target, const SonarScene &scene, const ViewTransform &view,
                               const QList<qsizetype> &which)
{
    if (target.isNull())
        return QRect();
    QPainter painter(&target);
    QRect touched;
    const QList<StoredEcho> &echoes = scene.store.echoes();
    for (const qsizetype i : which) {
        const qint64 code = floorDiv(shotTime(scene, i) - timeBase, TimeQuantumMs);
        timesOverflow = timesOverflow || code > LatestTimeCode;
        const qint64 held = qBound<qint64>(0, code, LatestTimeCode);
        painter.setPen(cosmeticPen(QColor::fromRgb(timeCode(0, echoes[i].side, held))));
        painter.setBrush(QColor::fromRgb(timeCode(1, echoes[i].side, held)));
        drawMarker(painter, view, echoes[i]);
        touched |= markerReach(echoes[i], view, target.devicePixelRatio()).toAlignedRect();
    }
    return touched & target.rect();
}

// The colour of each coded pixel at the step shown: by part, side and age in
// tenths of a second up to the trails' horizon, then one for any older.
void SonarRenderer::shade(const SonarScene &scene)
{
    const qint64 ages = scene.trails.horizonMs() / TimeQuantumMs + 2;
    shades.resize(2 * SideCount * ages);
    for (int part = 0; part < 2; ++part) {
        for (int side = 0; side < SideCount; ++side) {
            QRgb *row = shades.data() + (part * SideCount + side) * ages;
            for (qint64 age = 0; age < ages; ++age) {
                const qint64 ms = age * TimeQuantumMs;
                const EchoSide echoSide = EchoSide(side);
                row[age] = qPremultiply(part == 0 ? scene.trails.outline(echoSide, ms)
                                                  : scene.trails.fill(echoSide, ms));
            }
        }
    }
}

void SonarRenderer::colourFromTimes(const QRect &pixels)
{
    const qint64 ages = shades.size() / (2 * SideCount);
    const qint64 now = floorDiv(layerStep * stepMs(layerTrails) - timeBase, TimeQuantumMs);
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        const QRgb *code = reinterpret_cast<const QRgb *>(times.constScanLine(y));
        QRgb *shown = reinterpret_cast<QRgb *>(layer.scanLine(y));
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QRgb c = code[x];
            if (qAlpha(c) == 0) {
                shown[x] = 0;
                continue;
            }
            const int partSide = int((c >> 23 & 1) * SideCount + (c >> TimeBits & 3));
            const qint64 age = qBound<qint64>(0, now - (c & LatestTimeCode), ages - 1);
            shown[x] = shades[partSide * ages + age];
        }
    }
}

void SonarRenderer::shotAdded(const SonarScene &scene)
{
    const ShotStore &store = scene.store;
    const bool plotted = store.shownEchoes() > 0 &&
                         store.echoes().at(store.shownEchoes() - 1).shot == store.shownShots() - 1;
    if (scene.trails.persistence == Trails::Persistence::Off)
        echoesReplaced();
    else if (plotted)
        echoesAdded(scene, store.shownEchoes() - 1);
}

// Drawn over the kept layer, as each in turn would be, where the layer's
// markers lie, which a view moved since may yet take over.
void SonarRenderer::echoesAdded(const SonarScene &scene, qsizetype from)
{
    if (layer.isNull() || layerTrails != scene.trails)
        return;
    if (scene.trails.persistence == Trails::Persistence::Off) {
        echoesReplaced();
    } else if (!scene.trails.timed()) {
        drawStill(layer, scene, layerView, latestDistinctMarkers(scene, from));
    } else {
        colourFromTimes(drawTimes(times, scene, layerView, latestDistinctMarkers(scene, from)));
        if (timesOverflow)
            echoesReplaced();
    }
}

// Markers that can touch pixels of the layer in its view, with markerReach's
// reach and a pixel of slack. Their places, turned by whole degrees from a
// table, err by far less than that slack and spare the exact reach of each of
// the many stored; one taken that touches no pixel asked for changes none.
QList<qsizetype> SonarRenderer::markersTouching(const SonarScene &scene, const QRect &pixels) const
{
    const qreal scale = layer.devicePixelRatio();
    const double reach = 2 * scale + 3 + 1;
    const QRectF around =
        QRectF(pixels).adjusted(-reach, -reach, reach, reach).translated(-layerView.pole() * scale);
    std::array<QPointF, 360> turns;
    for (int degrees = 0; degrees < 360; ++degrees) {
        const double radians = qDegreesToRadians(double(degrees));
        turns[degrees] = QPointF(std::cos(radians), std::sin(radians));
    }
    const double unit = scale * layerView.scale();
    // Turning keeps the distance from the pole: a band of it comes first.
    const double nearX = qMax(0.0, qMax(around.left(), -around.right()));
    const double nearY = qMax(0.0, qMax(around.top(), -around.bottom()));
    const double farX = qMax(qAbs(around.left()), qAbs(around.right()));
    const double farY = qMax(qAbs(around.top()), qAbs(around.bottom()));
    const double nearest = (nearX * nearX + nearY * nearY) / (unit * unit);
    const double farthest = (farX * farX + farY * farY) / (unit * unit);
    const bool timed = scene.trails.timed();
    const QList<StoredEcho> &echoes = scene.store.echoes();
    return latestDistinctMarkers(scene, 0, [&](qsizetype i) {
        const QPointF corner = QPointF(echoes[i].corner) + QPointF(2, 2);
        const double distance = QPointF::dotProduct(corner, corner);
        if (distance < nearest || distance > farthest)
            return false;
        const QPointF c = unit * corner;
        const QPointF turn = turns[(echoes[i].rotation % 360 + 360) % 360];
        const QPointF at(c.x() * turn.x() - c.y() * turn.y(), c.x() * turn.y() + c.y() * turn.x());
        return around.contains(at) && (!timed || alive(scene, i));
    });
}

// A step back hides the last shot's echoes or a few more. Where nothing else
// changes, the pixels they could have touched are drawn anew from the store
// with every marker that can touch them, into a layer otherwise blank, as a
// layer drawn afresh would have them; elsewhere the kept layer stays.
void SonarRenderer::echoesHidden(const SonarScene &scene, qsizetype shownBefore)
{
    constexpr qsizetype FewHidden = 16;
    const qsizetype shown = scene.store.shownEchoes();
    const bool timed = scene.trails.timed();
    // Going back in time brings back echoes faded out anywhere.
    const bool revived = timed && scene.trails.fadeMs() > 0 && stepOf(scene) != layerStep;
    if (layer.isNull() || layerTrails != scene.trails ||
        scene.trails.persistence == Trails::Persistence::Off || shownBefore - shown > FewHidden ||
        revived) {
        echoesReplaced();
        return;
    }
    const qreal scale = layer.devicePixelRatio();
    QRect bared;
    for (qsizetype i = shown; i < shownBefore; ++i)
        bared |= markerReach(scene.store.echoes().at(i), layerView, scale).toAlignedRect();
    bared &= layer.rect();
    if (bared.isEmpty())
        return;
    QImage &target = timed ? times : layer;
    QImage redrawn = blankLayer(layerView, scale);
    if (redrawn.isNull()) {
        echoesReplaced();
        return;
    }
    const QList<qsizetype> which = markersTouching(scene, bared);
    if (timed)
        drawTimes(redrawn, scene, layerView, which);
    else
        drawStill(redrawn, scene, layerView, which);
    for (int y = bared.top(); y <= bared.bottom(); ++y)
        std::copy_n(reinterpret_cast<const QRgb *>(redrawn.constScanLine(y)) + bared.left(),
                    bared.width(), reinterpret_cast<QRgb *>(target.scanLine(y)) + bared.left());
    if (timed)
        colourFromTimes(bared);
}

void SonarRenderer::echoesCleared()
{
    layer.fill(Qt::transparent);
    times.fill(Qt::transparent);
}

void SonarRenderer::echoesReplaced()
{
    layer = QImage();
}

std::optional<qint64> SonarRenderer::nextChange(const SonarScene &scene) const
{
    const ShotStore &store = scene.store;
    if (!scene.trails.timed() || store.shownEchoes() == 0)
        return std::nullopt;
    // Nothing older than the newest echo changes once it stops changing.
    const qint64 newest = shotTime(scene, store.shownEchoes() - 1);
    const qint64 step = stepMs(scene.trails);
    const qint64 next = (stepOf(scene) + 1) * step;
    if (next - newest > scene.trails.horizonMs() + step)
        return std::nullopt;
    return next;
}

void SonarRenderer::setDragging(bool on)
{
    dragging = on;
}

// The layer moved by shift pixels of its own keeps its pixels but for bands
// along its old edges and its new ones, where a marker cut off by an edge may
// differ by a pixel from one drawn whole; those bands and what the pan brings
// into sight are drawn anew, with every marker that can touch them, so that
// each pixel is the one a layer drawn afresh would have. Where the echoes
// age, their times move so and are coloured anew; the few markers of a
// picture without persistence are all drawn again.
void SonarRenderer::moveLayer(const SonarScene &scene, const ViewTransform &view, QPoint shift)
{
    const qreal scale = layer.devicePixelRatio();
    if (scene.trails.persistence == Trails::Persistence::Off) {
        remakeLayer(scene, view, scale);
        return;
    }
    constexpr int CutReach = 8;
    const QRect whole(QPoint(), layer.size());
    const QMargins cut(CutReach, CutReach, CutReach, CutReach);
    const QRectF kept = whole.translated(shift).marginsRemoved(cut) & whole.marginsRemoved(cut);
    const QRectF inside(whole);
    const bool timed = scene.trails.timed();
    const QList<qsizetype> which = latestDistinctMarkers(scene, 0, [&](qsizetype i) {
        const QRectF reach = markerReach(scene.store.echoes().at(i), view, scale);
        return reach.intersects(inside) && !kept.contains(reach) && (!timed || alive(scene, i));
    });
    QImage &moving = timed ? times : layer;
    QImage moved = blankLayer(view, scale);
    if (timed)
        drawTimes(moved, scene, view, which);
    else
        drawStill(moved, scene, view, which);
    if (!moved.isNull()) {
        moved.setDevicePixelRatio(1);
        moving.setDevicePixelRatio(1);
        QPainter painter(&moved);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setClipRect(kept.toRect());
        painter.drawImage(shift, moving);
        painter.end();
        moved.setDevicePixelRatio(scale);
    }
    moving = moved;
    layerView = view;
    if (moved.isNull())
        layer = QImage();
    else if (timed)
        colourFromTimes(layer.rect());
}

bool SonarRenderer::layerFits(const SonarScene &scene, const ViewTransform &view, qreal scale) const
{
    return !layer.isNull() && layerView == view && layer.devicePixelRatio() == scale &&
           layerTrails == scene.trails;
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
