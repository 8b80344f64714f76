// SPDX-License-Identifier: MIT
#ifndef SWEEPRECORDING_H
#define SWEEPRECORDING_H

#include "recordingwriter.h"
#include "scene.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>

#include <fcntl.h>
#include <unistd.h>

// Recordings of sweeps of the demo room, made for the benchmarks.

// Back and forth across 0..180, one row per degree, as "Seria" takes them,
// with now and then a reply not taken as a measurement.
inline RecordingRow sweepRow(const Scene &room, qint64 i)
{
    const int step = int(i % 360);
    const int angle = step <= 180 ? step : 360 - step;
    if (i % 97 == 0)
        return RecordingRow::noReply(i * 21, angle, true);
    const auto [left, right] = room.ranges(angle);
    return RecordingRow::measurement(i * 21, angle, left, right, true);
}

// Seconds to write the rows one write(2) each, as the recorder does; -1 when
// the file cannot be written.
inline double writeSweepRecording(const QString &fileName, qint64 rows)
{
    const Scene room = Scene::defaultRoom();
    const int fd = ::open(QFile::encodeName(fileName).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    RecordingWriter writer(fd);
    RecordingMetadata metadata{QStringLiteral("/dev/pts/0"), QStringLiteral("1.0"),
                               QStringLiteral("2026-12-22T03:15:00+01:00")};
    QList<RecordingRow> prepared;
    prepared.reserve(rows);
    for (qint64 i = 0; i < rows; ++i)
        prepared.append(sweepRow(room, i));
    QElapsedTimer clock;
    clock.start();
    bool ok = writer.writeHeader(metadata);
    for (const RecordingRow &row : prepared)
        ok = ok && writer.writeRow(row);
    const double seconds = clock.nsecsElapsed() / 1e9;
    ::close(fd);
    return ok ? seconds : -1;
}

#endif // SWEEPRECORDING_H
