// SPDX-License-Identifier: MIT
#include "recordingrow.h"

#include "echoposition.h"

#include <QStringList>

#include <optional>

// Builds rows for shots and keeps their flags, position and note in step. A full reply starts as a
// bare pair, and measurement() then adds a scene position if both ranges are echoes and
// echoPosition() yields a point. Marking the servo unacknowledged later withdraws that point but
// keeps the ranges. The mark lives only in the note text, which drawable() searches through
// servoNotAcknowledged().
RecordingRow RecordingRow::pair(qint64 timeMs, int angle, int left, int right, bool filter)
{
    RecordingRow row;
    row.timeMs = timeMs;
    row.angle = angle;
    row.measured = true;
    row.left = left;
    row.right = right;
    row.filter = filter;
    return row;
}

RecordingRow RecordingRow::measurement(qint64 timeMs, int angle, int left, int right, bool filter,
                                       const Calibration &calibration)
{
    RecordingRow row = pair(timeMs, angle, left, right, filter);
    if (bothHeard(left, right)) {
        const std::optional<EchoPosition> echo = echoPosition(left, right, filter);
        row.plotted = echo.has_value();
        if (echo)
            row.position = calibration.inScene(*echo, angle);
    }
    return row;
}

RecordingRow RecordingRow::noReply(qint64 timeMs, int angle, bool filter)
{
    RecordingRow row;
    row.timeMs = timeMs;
    row.angle = angle;
    row.filter = filter;
    return row;
}

bool RecordingRow::servoNotAcknowledged() const
{
    // Splitting on the separator addNote() joins with compares whole notes, so a longer note that
    // merely contains these words does not match.
    return note.split(QLatin1String("; ")).contains(QLatin1String(ServoNotAcknowledgedNote));
}

bool RecordingRow::drawable() const
{
    return measured && bothHeard(left, right) && !servoNotAcknowledged();
}

void RecordingRow::markServoNotAcknowledged()
{
    plotted = false;
    position = QPointF();
    addNote(QLatin1String(ServoNotAcknowledgedNote));
}

void RecordingRow::addNote(const QString &text)
{
    note = note.isEmpty() ? text : note + QLatin1String("; ") + text;
}
