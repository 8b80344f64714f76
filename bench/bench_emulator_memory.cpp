// SPDX-License-Identifier: MIT
// The emulated board's memory over a long run: a million requests, half of
// them measurements and half garbled on the line, answered as fast as the
// line goes. The resident size after the first tenth and at the end are
// printed side by side; the goal is a flat line, where a board keeping every
// request grew by about a hundred bytes a request.
#include "boardemulator.h"
#include "protocol.h"
#include "rawline.h"

#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr int Requests = 1000000;
constexpr int Block = 256; // requests written before their replies are read
constexpr double GoalBytesPerRequest = 1.0;

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.value(1).toLong() * (::sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace

int main()
{
    BoardEmulator board;
    if (!board.start()) {
        std::fprintf(stderr, "bench_emulator_memory: %s\n", qPrintable(board.errorString()));
        return 1;
    }
    RawLine line;
    if (!line.open(board.portName())) {
        std::fprintf(stderr, "bench_emulator_memory: cannot open %s\n",
                     qPrintable(board.portName()));
        return 1;
    }
    QByteArray garbled = protocol::request(CMD_MEASURE, 0);
    garbled[3] = char(garbled.at(3) ^ 0x40);
    QByteArray block;
    for (int i = 0; i < Block; ++i)
        block += i % 2 ? garbled : protocol::request(CMD_MEASURE, 0);
    const int replyBytes = Block * protocol::ReplySize;

    QElapsedTimer clock;
    clock.start();
    long early = 0;
    for (int done = 0; done < Requests; done += Block) {
        if (!line.write(block) || line.read(replyBytes, 10000).size() != replyBytes) {
            std::fprintf(stderr, "bench_emulator_memory: the board stopped answering after %d\n",
                         done);
            return 1;
        }
        if (early == 0 && done >= Requests / 10)
            early = residentKiB();
    }
    const long late = residentKiB();
    const double perRequest = (late - early) * 1024.0 / (Requests * 0.9);
    std::printf("%d requests in %.1f s   resident after 10 %%: %ld KiB   at the end: %ld KiB   "
                "growth %.2f bytes/request   goal <= %.1f  %s\n",
                Requests, clock.elapsed() / 1000.0, early, late, perRequest, GoalBytesPerRequest,
                perRequest <= GoalBytesPerRequest ? "met" : "MISSED");
    std::printf("requests counted %lld, kept %lld\n", static_cast<long long>(board.requestCount()),
                static_cast<long long>(board.requests().size()));
    return 0;
}
