// SPDX-License-Identifier: MIT
#ifndef RECORDINGROW_H
#define RECORDINGROW_H

#include "calibration.h"

#include <QPointF>
#include <QString>
#include <QtGlobal>

// What a recording holds: its metadata lines and one row per shot.

// The column header, without its line end; a file whose first line after the
// '#' lines is anything else is not a recording.
inline constexpr char RecordingHeader[] =
    "time_ms,angle_deg,left_raw,right_raw,left_mm,right_mm,filter,plotted,x_mm,y_mm,note";
inline constexpr int RecordingColumns = 11;

struct RecordingMetadata
{
    QString device;   // "# device"
    QString firmware; // "# firmware", such as "1.0"
    QString started;  // "# started", ISO 8601 with the offset from UTC
    // The unit and the mounting the positions were made with; a recording
    // that names none was made with the default.
    Calibration calibration = {};
};

// The "# device" of a recording of the built-in emulated board, which lives
// on a pseudo-terminal: "demo (/dev/pts/3)".
inline QString demoDevice(const QString &terminal)
{
    return QStringLiteral("demo (%1)").arg(terminal);
}

// Among the rows, "# measurement replies checked" from where the board showed
// that it fills its measurement replies (first when it had before the first
// row), or "# measurement replies unchecked" at the end when it never did.
inline constexpr char MeasurementRepliesKey[] = "# measurement replies ";

// The note column's words.
inline constexpr char NoReplyNote[] = "no reply";
inline constexpr char ServoNotAcknowledgedNote[] = "servo not acknowledged";
// A shot of a series under way when a handshake found that the board had
// restarted: its servo had gone back to where the firmware starts it.
inline constexpr char AfterRestartNote[] = "after restart";

// One shot as it reached the display code.
struct RecordingRow
{
    qint64 timeMs = 0;     // since the recording's first shot
    int angle = 90;        // the servo angle the shot is drawn at
    bool measured = false; // false: a reply not taken as a measurement ("no reply")
    int left = 0;          // raw ranges, meaningful when measured
    int right = 0;
    bool filter = false;  // the left/right difference test was on
    bool plotted = false; // the view stored a point for this shot
    QPointF position;     // millimetres in the scene frame, when plotted
    // Why the row is as it is, beside "no reply" for a row not measured:
    // "checksum mismatch", "servo not acknowledged", ... joined by "; ".
    QString note;

    // The angle is the one the board last acknowledged, not the one asked for.
    bool servoNotAcknowledged() const;
    // Whether a replay gives the view this shot's ranges to place: measured,
    // both sensors heard an echo, at an angle the board acknowledged. The
    // view's difference test may still leave it out.
    bool drawable() const;
    // Where the shot went unacknowledged: measured still, but nowhere to plot.
    void markServoNotAcknowledged();
    void addNote(const QString &text);

    // A full reply: plotted and position are what the view makes of the pair,
    // which it is given only when neither range is the no-echo value.
    static RecordingRow measurement(qint64 timeMs, int angle, int left, int right, bool filter,
                                    const Calibration &calibration = {});
    // A full reply's pair alone, neither plotted nor placed.
    static RecordingRow pair(qint64 timeMs, int angle, int left, int right, bool filter);
    // A short reply, or the board asking to send again.
    static RecordingRow noReply(qint64 timeMs, int angle, bool filter);
};

#endif // RECORDINGROW_H
