// SPDX-License-Identifier: MIT
// The recording reader on arbitrary bytes: it must either accept them or name
// a line and a reason, and never read outside them. Whatever times it takes,
// the replay's timeline is moved, named and played through them.
#include "recordingreader.h"
#include "replaytimeline.h"

#include <QByteArrayView>
#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Every shot named, then a play through all of them at each speed, on a clock
// that runs a second on each look, so that the play's timer is always due.
void replay(const QList<RecordingRow> &rows)
{
    QList<qint64> times;
    for (const RecordingRow &row : rows)
        times.append(row.timeMs);
    ReplayTimeline timeline;
    qint64 now = 0;
    timeline.setClock([&now] { return now += ReplayTimeline::LongestWaitMs; });
    timeline.load(times);
    for (int shot = 0; shot <= timeline.count(); ++shot) {
        timeline.seek(shot);
        if (timeline.positionText().isEmpty())
            std::abort();
        timeline.pauseText();
    }
    for (const ReplayTimeline::Speed speed :
         {ReplayTimeline::Real, ReplayTimeline::Times16, ReplayTimeline::Fastest}) {
        timeline.setSpeed(speed);
        timeline.seek(1);
        timeline.play();
        for (int turn = 0; timeline.isPlaying() && turn <= 2 * timeline.count(); ++turn)
            QCoreApplication::processEvents();
        if (timeline.isPlaying() || timeline.shot() != timeline.count())
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The timeline's timer needs the event loop.
    new QCoreApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    RecordingReader reader;
    const bool ok = reader.parse(QByteArrayView(data, qsizetype(size)));
    if (ok != reader.errorString().isEmpty() || (!ok && !reader.rows().isEmpty()))
        std::abort();
    for (const RecordingRow &row : reader.rows()) {
        if (row.angle < 0 || row.angle > 180 || row.left < 0 || row.left > 65535 || row.right < 0 ||
            row.right > 65535)
            std::abort();
    }
    replay(reader.rows());
    return 0;
}
