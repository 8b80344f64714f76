// SPDX-License-Identifier: MIT
#include "rysowanie.h"

#include "viewscale.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QWheelEvent>

#include <climits>
#include <cmath>

namespace {

// Three flashes in a second and a half: seen from across the room, over
// before the next pass of a sweep.
constexpr int FlashCount = 3;
constexpr int FlashStepMs = 250;

} // namespace

rysowanie::rysowanie(QWidget *parent) : QWidget(parent)
{
    // Every paint, and every render into an image, starts from black.
    setPalette(QPalette(QColor(0, 0, 0)));
    setAutoFillBackground(true);
    // A click gives the keyboard to the view, for "0"; tabbing passes it by.
    setFocusPolicy(Qt::ClickFocus);
    // The readout follows the cursor without a button held.
    setMouseTracking(true);
    liveClock.start();
    agingTimer.setSingleShot(true);
    connect(&agingTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    flashTimer.setInterval(FlashStepMs);
    connect(&flashTimer, &QTimer::timeout, this, &rysowanie::flashStep);
}

ViewTransform rysowanie::viewTransform() const
{
    return place.resized(size());
}

void rysowanie::setViewTransform(const ViewTransform &view)
{
    if (view == viewTransform())
        return;
    place = view;
    update();
    emit viewTransformChanged();
    // A drag's own move has told where the cursor is.
    if (!dragging)
        pointAgain();
}

void rysowanie::showWholeRange()
{
    setViewTransform(ViewTransform(size()));
}

void rysowanie::setAngle(int degrees)
{
    scene.setServoAngle(degrees);
    update();
}

void rysowanie::setCalibration(const Calibration &calibration)
{
    scene.setCalibration(calibration);
    update();
}

void rysowanie::setGuardZone(const std::optional<GuardZone> &zone)
{
    scene.guardZone = zone;
    if (!zone) {
        flashTimer.stop();
        scene.guardZoneLit = false;
    }
    update();
}

// Lit at once, then dark and lit in turn, ending dark.
void rysowanie::flashGuardZone()
{
    if (!scene.guardZone)
        return;
    flashStepsLeft = 2 * FlashCount;
    scene.guardZoneLit = true;
    flashTimer.start();
    update();
}

void rysowanie::flashStep()
{
    --flashStepsLeft;
    scene.guardZoneLit = flashStepsLeft > 0 && flashStepsLeft % 2 == 0;
    if (flashStepsLeft <= 0)
        flashTimer.stop();
    update();
}

bool rysowanie::hidesShots() const
{
    return scene.store.shownShots() < scene.store.shots().size();
}

void rysowanie::setPoint(int lewy, int prawy)
{
    const bool hidden = hidesShots();
    // Without persistence a shot that plots nothing still empties its angle.
    if (!scene.addEcho(lewy, prawy, differenceLimit != 0, liveTime()) &&
        scene.trails.persistence != Trails::Persistence::Off)
        return;
    shotStored(hidden);
}

void rysowanie::addUnheardShot(int lewy, int prawy)
{
    const bool hidden = hidesShots();
    scene.addEcho(lewy, prawy, differenceLimit != 0, liveTime());
    shotStored(hidden);
}

bool rysowanie::addShot(const RecordingRow &row)
{
    const bool hidden = hidesShots();
    const bool plotted = scene.addShot(row);
    if (plotted || hidden || scene.trails.persistence == Trails::Persistence::Off)
        shotStored(hidden);
    return plotted;
}

// Shots a replay stepped back over went with the shot just stored.
void rysowanie::shotStored(bool dropped)
{
    if (dropped)
        renderer.echoesReplaced();
    else if (!gathering)
        renderer.shotAdded(scene);
    if (!gathering || dropped) {
        update();
        pointAgain();
    }
}

void rysowanie::setTrails(const Trails &trails)
{
    if (trails == scene.trails)
        return;
    scene.trails = trails;
    update();
}

QRect rysowanie::legendRect() const
{
    return legendBox(scene.trails, font());
}

void rysowanie::noteLastShot(const QString &note)
{
    if (scene.store.shots().isEmpty() || scene.store.lastShot().note == note)
        return;
    scene.store.lastShot().note = note;
    pointAgain();
}

QList<QPoint> rysowanie::storedPoints() const
{
    QList<QPoint> points;
    points.reserve(scene.store.shownEchoes());
    for (qsizetype i = 0, end = scene.store.shownEchoes(); i < end; ++i)
        points.append(scene.store.echoes().at(i).corner);
    return points;
}

QList<int> rysowanie::storedAngles() const
{
    QList<int> angles;
    angles.reserve(scene.store.shownEchoes());
    for (qsizetype i = 0, end = scene.store.shownEchoes(); i < end; ++i)
        angles.append(scene.store.echoes().at(i).rotation);
    return angles;
}

qint64 rysowanie::liveTime() const
{
    return liveOffsetMs + liveClock.elapsed();
}

void rysowanie::beginPoints()
{
    gathering = true;
    gatheredFrom = scene.store.shownEchoes();
}

void rysowanie::endPoints()
{
    gathering = false;
    renderer.echoesAdded(scene, gatheredFrom);
    update();
    pointAgain();
}

// Even a shot without an echo moves the moment shown, and so the echoes' ages.
void rysowanie::showShots(qsizetype count)
{
    const qsizetype shotsBefore = scene.store.shownShots();
    const qsizetype before = scene.store.shownEchoes();
    scene.store.show(count);
    if (scene.store.shownShots() == shotsBefore)
        return;
    // The markers hidden may have covered others.
    if (scene.store.shownEchoes() < before)
        renderer.echoesHidden(scene, before);
    else
        renderer.echoesAdded(scene, before);
    update();
    pointAgain();
}

void rysowanie::continueLiveFrom(qint64 timeMs)
{
    liveOffsetMs = timeMs - liveClock.elapsed();
    followingShownShots = false;
    update();
}

void rysowanie::followShownShots()
{
    followingShownShots = true;
    agingTimer.stop();
    update();
}

void rysowanie::wyczysc()
{
    scene.clearEchoes();
    renderer.echoesCleared();
    update();
    pointAgain();
}

// Read by the next setPoint only, so nothing to repaint.
void rysowanie::ogranicz(int stan)
{
    differenceLimit = stan;
}

void rysowanie::ogranicz_obszar(int stan)
{
    scene.areaLimit = stan;
    update();
}

void rysowanie::czy_ogranicz_obszar(int stan)
{
    scene.areaLimitEnabled = stan != 0;
    update();
}

// Appends without clearing first, as the check box only ever alternates.
void rysowanie::rysuj_siatke(int stan)
{
    if (stan == 0)
        scene.gridDiameters.clear();
    else
        scene.gridDiameters.append(SonarScene::grid());
    update();
}

void rysowanie::exportPNG(QString fileName)
{
    QImage image(size(), QImage::Format_ARGB32);
    fileName = pngFileName(fileName);
    // The automatic background fill paints every pixel, so the uninitialised
    // image needs no clearing. Every marker is in it, even while a drag shows
    // some only once it ends.
    renderer.setDragging(false);
    render(&image, QPoint(), QRegion(), DrawWindowBackground | DrawChildren);
    renderer.setDragging(dragging);
    QString reason;
    if (!writePng(image, fileName, &reason))
        emit exportFailed(fileName, reason);
}

// The toolkit has already filled the background black. Live, the echoes
// age on with the clock, and the picture is painted again when they have
// aged a step.
void rysowanie::paintEvent(QPaintEvent *)
{
    if (followingShownShots)
        scene.clockMs.reset();
    else
        scene.clockMs = liveTime();
    QPainter painter(this);
    renderer.paint(painter, scene, viewTransform(), font(), devicePixelRatio());
    if (ruler)
        drawRuler(painter);
    const std::optional<qint64> next = renderer.nextChange(scene);
    if (next && scene.clockMs)
        agingTimer.start(int(qBound(qint64(1), *next - *scene.clockMs, qint64(INT_MAX))));
    else
        agingTimer.stop();
}

// One notch of the wheel zooms by a quarter, about the point under the cursor.
void rysowanie::wheelEvent(QWheelEvent *event)
{
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) {
        event->ignore();
        return;
    }
    setViewTransform(viewTransform().zoomedAbout(event->position(), std::pow(1.25, notches)));
}

// A right-button drag, or a left one with Shift, lays a ruler; a plain left
// drag pans.
void rysowanie::mousePressEvent(QMouseEvent *event)
{
    const bool ruling =
        event->button() == Qt::RightButton ||
        (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier));
    if (ruling) {
        const QPointF mm = viewTransform().pixelsToMm(event->position());
        ruler = {mm, mm};
        laying = true;
        update();
        emit measured(ruler->first, ruler->second);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    dragFrom = event->position();
    dragging = true;
    renderer.setDragging(true);
    setCursor(Qt::ClosedHandCursor);
}

void rysowanie::mouseMoveEvent(QMouseEvent *event)
{
    cursorAt = event->position();
    const QPointF mm = viewTransform().pixelsToMm(*cursorAt);
    emit pointed(mm);
    if (laying) {
        ruler->second = mm;
        update();
        emit measured(ruler->first, ruler->second);
        return;
    }
    if (!dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // By whole pixels of the screen, which the echoes already drawn move by
    // as they are; the rest waits for the next move.
    const qreal dpr = devicePixelRatio();
    const QPointF step = QPointF(((event->position() - dragFrom) * dpr).toPoint()) / dpr;
    setViewTransform(viewTransform().pannedBy(step));
    dragFrom += step;
}

void rysowanie::mouseReleaseEvent(QMouseEvent *event)
{
    if (laying) {
        laying = false;
        return;
    }
    if (event->button() != Qt::LeftButton || !dragging) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    dragging = false;
    renderer.setDragging(false);
    update();
    unsetCursor();
}

void rysowanie::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        showWholeRange();
    else
        QWidget::mouseDoubleClickEvent(event);
}

void rysowanie::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_0 && !(event->modifiers() & ~Qt::KeypadModifier))
        showWholeRange();
    else if (event->key() == Qt::Key_Escape && ruler)
        clearRuler();
    else
        QWidget::keyPressEvent(event);
}

void rysowanie::leaveEvent(QEvent *event)
{
    cursorAt.reset();
    emit pointedAway();
    QWidget::leaveEvent(event);
}

// While a ruler lies on the view, Esc clears it rather than stopping a series.
bool rysowanie::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && ruler &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void rysowanie::clearRuler()
{
    if (!ruler)
        return;
    ruler.reset();
    laying = false;
    update();
    emit measureCleared();
}

// What lies under a cursor that has not moved may have changed: the readout
// is told again, as by a move.
void rysowanie::pointAgain()
{
    if (cursorAt)
        emit pointed(viewTransform().pixelsToMm(*cursorAt));
}

std::optional<qsizetype> rysowanie::echoAt(const QPointF &pixel) const
{
    const ViewTransform view = viewTransform();
    const double withinMm = EchoPickPixels / view.scale() * MmPerViewUnit;
    return scene.store.nearestEcho(view.pixelsToMm(pixel), withinMm);
}

// A line between the ends, over the picture, with a tick at each end.
void rysowanie::drawRuler(QPainter &painter) const
{
    const ViewTransform view = viewTransform();
    const QPointF from = view.mmToPixels(ruler->first);
    const QPointF to = view.mmToPixels(ruler->second);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(86, 180, 233), 0));
    painter.drawLine(from, to);
    painter.setBrush(QColor(86, 180, 233));
    painter.drawEllipse(from, 3, 3);
    painter.drawEllipse(to, 3, 3);
    painter.restore();
}
