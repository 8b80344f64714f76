// SPDX-License-Identifier: MIT
#include "measurementcheck.h"

#include "protocol.h"

namespace {

// Judges measurement replies, leniently at first and strictly once the board has proved itself.
// While `proven` is false, take() hands each reply to learn(), which counts the run of well-formed
// ones; afterwards it compares each with the status learnt. reset() must come with each new
// connection, or one board's proof would be applied to the next.
QString faultNote(protocol::ReplyFault fault, const QByteArray &reply)
{
    switch (fault) {
    case protocol::ReplyFault::NoStartByte:
        return QStringLiteral("no start byte");
    case protocol::ReplyFault::BadChecksum:
        return QStringLiteral("bad checksum");
    case protocol::ReplyFault::UnexpectedStatus:
        return QStringLiteral("unexpected status 0x") + QString::number(protocol::status(reply), 16)
                                                            .rightJustified(2, QLatin1Char('0'))
                                                            .toUpper();
    case protocol::ReplyFault::ExtraBytes:
        return QStringLiteral("extra bytes");
    case protocol::ReplyFault::None:
    case protocol::ReplyFault::Short:
        break;
    }
    return {};
}

} // namespace

void MeasurementCheck::reset()
{
    *this = MeasurementCheck();
}

MeasurementCheck::Verdict MeasurementCheck::take(const QByteArray &reply, bool moreBytesWaiting)
{
    if (proven) {
        const protocol::ReplyFault fault =
            protocol::measurementFault(reply, streakStatus, moreBytesWaiting);
        return {fault == protocol::ReplyFault::None, faultNote(fault, reply)};
    }
    // The reply that completes the run is itself still judged leniently, as `proven` was tested
    // before.
    learn(reply, moreBytesWaiting);
    Verdict verdict;
    verdict.answered = protocol::measurementAnswered(reply);
    // Until the proof a bad checksum is only noted; the reply still counts.
    if (verdict.answered && !protocol::checksumOk(reply))
        verdict.note = QStringLiteral("checksum mismatch");
    return verdict;
}

// A reply that never came tells nothing of how the board fills its replies;
// any other that is not well formed starts the count again.
void MeasurementCheck::learn(const QByteArray &reply, bool moreBytesWaiting)
{
    if (reply.isEmpty())
        return;
    const unsigned char status = protocol::status(reply);
    if (!protocol::ownMeasurementStatus(status) ||
        protocol::measurementFault(reply, status, moreBytesWaiting) != protocol::ReplyFault::None) {
        streak = 0;
        return;
    }
    // A change of status starts a new run with this reply: seven of one status, then another,
    // leave streak at 1.
    if (streak == 0 || status != streakStatus) {
        streakStatus = status;
        streak = 0;
    }
    // Turns true at the eighth in a row and stays so, since take() then no longer calls learn().
    proven = ++streak == RepliesToProve;
}
