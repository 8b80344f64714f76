// SPDX-License-Identifier: MIT
#ifndef RYSOWANIE_H
#define RYSOWANIE_H

#include "sonarrenderer.h"
#include "sonarscene.h"
#include "viewtransform.h"

#include <QElapsedTimer>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <utility>

// The sonar picture: beam direction, echo positions gathered so far, optional
// range rings and an optional sector, as the renderer draws them. It knows
// nothing of the board or the window; the main window and the option widgets
// drive it through its slots, and it tells only whether an export could be
// written. The picture fits the widget at any size; the wheel zooms it about
// the cursor, a drag pans it, and a double click or "0" shows the whole range
// again.
class rysowanie : public QWidget
{
    Q_OBJECT

public:
    explicit rysowanie(QWidget *parent = nullptr);

    // The shown echoes' positions in view pixels, each in the beam's frame at
    // the time of its measurement, with the rotation (90 - servo angle) at the
    // same index.
    QList<QPoint> storedPoints() const;
    QList<int> storedAngles() const;
    // The shots the view was given, with their echoes and how many are shown.
    const ShotStore &shots() const { return scene.store; }

    const QList<int> &storedGridDiameters() const { return scene.gridDiameters; }
    int currentBeamAngle() const { return scene.beamAngle; }
    int currentDifferenceLimit() const { return differenceLimit; }
    int currentAreaLimit() const { return scene.areaLimit; }
    bool isAreaLimitEnabled() const { return scene.areaLimitEnabled; }

    // The shown echo whose marker lies within a few pixels of a pixel of the
    // widget, the nearest.
    std::optional<qsizetype> echoAt(const QPointF &pixel) const;
    static constexpr double EchoPickPixels = 5;
    // The ruler's ends in millimetres in the scene frame, when one is laid.
    std::optional<std::pair<QPointF, QPointF>> rulerEnds() const { return ruler; }

    // Where the picture lies in the widget at its size, zoomed and panned.
    ViewTransform viewTransform() const;
    void setViewTransform(const ViewTransform &view);
    // The unit and mounting that place the beam and the echoes from now on.
    void setCalibration(const Calibration &calibration);
    const Calibration &calibration() const { return scene.calibration; }

    // The guard zone drawn on the picture, none by default.
    void setGuardZone(const std::optional<GuardZone> &zone);
    const std::optional<GuardZone> &guardZone() const { return scene.guardZone; }
    // The zone blinks a few times, as an echo came into it; whether it is lit
    // now, and whether it still blinks.
    void flashGuardZone();
    bool isGuardZoneLit() const { return scene.guardZoneLit; }
    bool isGuardZoneFlashing() const { return flashTimer.isActive(); }

    // Between these, setPoint only stores: the markers are drawn at the end,
    // all together, instead of one painter per point.
    void beginPoints();
    void endPoints();
    // A recorded shot, stored with its time and note and placed with the
    // view's calibration, as setPoint stores a live one; true when it plots.
    bool addShot(const RecordingRow &row);
    // The note of the shot setPoint stored last, which a live shot's row gives.
    void noteLastShot(const QString &note);
    // Only the first count shots are shown, as a replay moves through them.
    void showShots(qsizetype count);
    // Live shots from now on are timed on from a recording's time, so that
    // their age follows on from a replay's.
    void continueLiveFrom(qint64 timeMs);
    // The time a live shot now gets: milliseconds on the view's clock.
    qint64 liveTime() const;
    // Until continueLiveFrom, the echoes' ages are counted to the last shot
    // shown, where a replay or an opened recording stands, and not to the
    // view's clock.
    void followShownShots();
    // A live shot at the current angle whose pair has a side that heard
    // nothing: stored without an echo, so that a picture without persistence
    // shows nothing at that angle any more.
    void addUnheardShot(int lewy, int prawy);

    // How long the echoes stay and how they are coloured; the picture's own
    // until set.
    void setTrails(const Trails &trails);
    const Trails &trails() const { return scene.trails; }
    // Where the picture shows the legend of the echoes' colours; empty for none.
    QRect legendRect() const;

public slots:
    void setAngle(int degrees);
    void setPoint(int lewy, int prawy);
    void wyczysc();
    void ogranicz(int stan);
    void ogranicz_obszar(int stan);
    void czy_ogranicz_obszar(int stan);
    void rysuj_siatke(int stan);
    void exportPNG(QString fileName);
    // Unzoomed and unpanned.
    void showWholeRange();
    void clearRuler();

signals:
    // The image could not be written to fileName, the name as finally used,
    // for the system's reason.
    void exportFailed(const QString &fileName, const QString &reason);
    // The zoom or the pan changed.
    void viewTransformChanged();
    // The cursor is over a point of the picture, in millimetres in the scene
    // frame (the servo axis at 0, +x right, +y ahead), or has left the view.
    // Told again for a still cursor when the shots shown or the zoom and pan
    // change under it.
    void pointed(const QPointF &mm);
    void pointedAway();
    // The ruler runs from one point to another, in millimetres; or is gone.
    void measured(const QPointF &fromMm, const QPointF &toMm);
    void measureCleared();

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void shotStored(bool dropped);
    void pointAgain();
    bool hidesShots() const;
    void flashStep();
    void drawRuler(QPainter &painter) const;

    SonarScene scene;
    int differenceLimit = 2;    // check state; non-zero enables the left/right test
    bool gathering = false;     // between beginPoints() and endPoints()
    qsizetype gatheredFrom = 0; // the first point stored since beginPoints()
    QElapsedTimer liveClock;
    qint64 liveOffsetMs = 0;
    bool followingShownShots = false;
    QTimer agingTimer; // repaints when the echoes have aged a step
    SonarRenderer renderer;
    ViewTransform place;   // its size is followed by viewTransform()
    bool dragging = false; // a left-button drag pans
    QPointF dragFrom;
    std::optional<QPointF> cursorAt; // in the widget, while the cursor is over it
    std::optional<std::pair<QPointF, QPointF>> ruler;
    bool laying = false; // the ruler's far end follows the cursor
    QTimer flashTimer;
    int flashStepsLeft = 0; // lit on every other step of the blinking
};

#endif // RYSOWANIE_H
