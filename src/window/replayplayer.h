// SPDX-License-Identifier: MIT
#ifndef REPLAYPLAYER_H
#define REPLAYPLAYER_H

#include "recordingrow.h"
#include "replaytimeline.h"

#include <QList>
#include <QObject>

#include <functional>
#include <optional>

class StatusReadout;
class rysowanie;

// Replays an opened recording in the window: at shot k the window shows what
// it showed live after shot k, that is the points of shots 1 to k, each made
// with its own difference test, the beam and the servo readout at shot k's
// angle, and the last distances with the labels greyed for a shot without a
// reply.
class ReplayPlayer : public QObject
{
    Q_OBJECT

public:
    // Puts a shot's distances into the labels and bars, greyed when stale;
    // null for none yet, which shows the labels as they start.
    using ResultShower = std::function<void(const RecordingRow *distances, bool stale)>;

    ReplayPlayer(rysowanie *view, StatusReadout *readout, ResultShower shower,
                 QObject *parent = nullptr);

    ReplayTimeline *timeline() { return &line; }
    bool isOpen() const { return open_; }
    // The calibration of what the view shows: the recording's while it is open.
    const Calibration &calibration() const { return open_ ? recorded : live; }

    // Told how many rows are in the view, between pieces of them.
    using Yield = std::function<void(qsizetype done, qsizetype total)>;

    // Draws the rows onto the cleared view as their shots did, and stands at
    // the last shot: the very picture of opening the recording whole. A long
    // recording goes in in pieces, with yield called between them; a replay
    // finished meanwhile (by a live shot) stops it where it is.
    // The rows are placed with the recording's calibration.
    void open(const QList<RecordingRow> &rows, const Calibration &calibration,
              const Yield &yield = {});
    // The replay ends and the view keeps the points it shows; the beam and
    // the servo readout show the board's last acknowledged angle again.
    void finish();
    // As finish, and the labels start afresh; the caller clears the view.
    void close();

public slots:
    // The angle the board last acknowledged, shown again when the replay closes.
    void noteLiveAngle(int angle);
    // The window's calibration: the view's now, or again when the replay ends.
    void setLiveCalibration(const Calibration &calibration);

signals:
    void openChanged(bool open);

private:
    void showShot(int to);

    rysowanie *view;
    StatusReadout *readout;
    ResultShower showResult;
    ReplayTimeline line;
    bool open_ = false;
    // For each shot, the index of the last shot up to it with distances (-1:
    // none). The shots themselves are the view's.
    QList<int> lastMeasured;
    std::optional<int> liveAngle;
    Calibration live;
    Calibration recorded;
};

#endif // REPLAYPLAYER_H
