// SPDX-License-Identifier: MIT
#include "rfc2217transport.h"

#include <QDeadlineTimer>

namespace {

// Telnet options.
constexpr unsigned char Binary = 0;
constexpr unsigned char SuppressGoAhead = 3;
constexpr unsigned char ComPort = 44;

// COM-PORT-OPTION's client commands; the server answers each with 100 more.
constexpr unsigned char SetBaudRate = 1;
constexpr unsigned char SetDataSize = 2;
constexpr unsigned char SetParity = 3;
constexpr unsigned char SetStopSize = 4;
constexpr unsigned char SetControl = 5;
constexpr unsigned char ServerOffset = 100;

// These values are both sent by negotiate() and checked by mismatch(), so a change here changes
// the request and the check together.
constexpr quint32 BaudRate = 57600;
constexpr unsigned char DataBits = 8;
constexpr unsigned char NoParity = 1;
constexpr unsigned char OneStopBit = 1;
constexpr unsigned char NoFlowControl = 1;

QByteArray setting(unsigned char command, const QByteArray &value)
{
    return TelnetCodec::subnegotiation(ComPort, char(command) + value);
}

// Most significant byte first: 57600 is 0xE100 and goes out as 00 00 E1 00.
QByteArray baudBytes(quint32 baud)
{
    QByteArray out;
    for (const int shift : {24, 16, 8, 0})
        out += char(baud >> shift & 0xFF);
    return out;
}

// The reverse of baudBytes(). The cast to unsigned matters: a byte such as 0xE1 would otherwise be
// sign-extended and spoil the bits above it.
quint32 baudOf(const QByteArray &value)
{
    quint32 baud = 0;
    for (const char byte : value.left(4))
        baud = baud << 8 | static_cast<unsigned char>(byte);
    return baud;
}

} // namespace

// Runs whenever the base class pulls bytes from the socket. The telnet commands found among them
// are answered here, also after the open, and only the line's own data goes back to the inbox.
QByteArray Rfc2217Transport::decode(const QByteArray &received)
{
    const QByteArray data = codec.decode(received);
    for (const TelnetCodec::Command &command : codec.takeCommands())
        answer(command);
    return data;
}

QByteArray Rfc2217Transport::encode(const QByteArray &data)
{
    return TelnetCodec::escape(data);
}

// Agreed once and never again, so that two ends that both answer every
// offer cannot loop.
void Rfc2217Transport::answer(const TelnetCodec::Command &command)
{
    using C = TelnetCodec;
    // The options this end agrees to; an offer or request for another one is declined with WONT or
    // DONT.
    const bool ours =
        command.option == Binary || command.option == ComPort || command.option == SuppressGoAhead;
    switch (command.verb) {
    case C::DO:
        // Noted even when no answer is due, because negotiate() waits for this flag after offering
        // the option itself.
        if (command.option == ComPort)
            comPortAgreed = true;
        if (!willSent.contains(command.option)) {
            willSent[command.option] = ours;
            sendRaw(C::negotiation(ours ? C::WILL : C::WONT, command.option));
        }
        break;
    case C::WILL:
        if (!doSent.contains(command.option)) {
            doSent[command.option] = ours;
            sendRaw(C::negotiation(ours ? C::DO : C::DONT, command.option));
        }
        break;
    // Setting refused ends a running waitFor() at once instead of letting it use up its time.
    case C::DONT:
        if (command.option == ComPort || command.option == Binary)
            refused.kind =
                command.option == ComPort ? Refusal::Kind::NoRfc2217 : Refusal::Kind::NoBinaryMode;
        break;
    case C::WONT:
        if (command.option == Binary)
            refused.kind = Refusal::Kind::NoBinaryMode;
        break;
    case C::SB:
        // Replies are stored under the number of the command they answer: a payload starting with
        // 101 is kept as entry 1, SetBaudRate, without that first byte. A later reply replaces an
        // earlier one.
        if (command.option == ComPort && !command.payload.isEmpty() &&
            static_cast<unsigned char>(command.payload.at(0)) > ServerOffset)
            replies[static_cast<unsigned char>(command.payload.at(0)) - ServerOffset] =
                command.payload.mid(1);
        break;
    }
}

bool Rfc2217Transport::negotiate(const std::function<void()> &waitHandler, Refusal *refusal)
{
    using C = TelnetCodec;
    // Marked as sent beforehand, so that the far end's DO or WILL in response is taken as the
    // agreement and not answered again by answer().
    willSent[Binary] = willSent[ComPort] = doSent[Binary] = true;
    sendRaw(C::negotiation(C::WILL, Binary) + C::negotiation(C::DO, Binary) +
            C::negotiation(C::WILL, ComPort));
    if (!waitFor([this] { return comPortAgreed; }, waitHandler)) {
        *refusal = refusedOr(Refusal::Kind::Rfc2217Unanswered);
        return false;
    }
    // Sent only once the far end has agreed to the option. All five go out together and their
    // replies may come back in any order.
    sendRaw(setting(SetBaudRate, baudBytes(BaudRate)) +
            setting(SetDataSize, QByteArray(1, char(DataBits))) +
            setting(SetParity, QByteArray(1, char(NoParity))) +
            setting(SetStopSize, QByteArray(1, char(OneStopBit))) +
            setting(SetControl, QByteArray(1, char(NoFlowControl))));
    // An entry that is missing or empty counts as unanswered. describeReplies() and mismatch()
    // rely on this check, as both read the first byte of each reply.
    const auto answered = [this] {
        for (const unsigned char command :
             {SetBaudRate, SetDataSize, SetParity, SetStopSize, SetControl}) {
            if (replies.value(command).isEmpty())
                return false;
        }
        return true;
    };
    if (!waitFor(answered, waitHandler)) {
        *refusal = refusedOr(Refusal::Kind::SettingsUnconfirmed);
        return false;
    }
    // Written down before the values are judged, so lineNote() can show what the far port reported
    // even when the open fails for it.
    reported = describeReplies();
    *refusal = mismatch();
    if (refusal->kind != Refusal::Kind::None)
        return false;
    return true;
}

// In the trace's fixed words: "57600 8N1, flow none".
QString Rfc2217Transport::describeReplies() const
{
    const auto byteOf = [this](unsigned char command) {
        return int(static_cast<unsigned char>(replies.value(command).at(0)));
    };
    static const QStringList parities = {"?", "N", "O", "E", "M", "S"};
    static const QStringList stops = {"?", "1", "2", "1.5"};
    static const QStringList flows = {"?", "none", "xon/xoff", "rts/cts"};
    // A value beyond the end of the list is shown as its number: flow control 3 reads "rts/cts", 4
    // reads "4".
    const auto named = [](const QStringList &names, int value) {
        return value < names.size() ? names.at(value) : QString::number(value);
    };
    return QStringLiteral("rfc2217 far port %1 %2%3%4, flow %5")
        .arg(baudOf(replies.value(SetBaudRate)))
        .arg(byteOf(SetDataSize))
        .arg(named(parities, byteOf(SetParity)), named(stops, byteOf(SetStopSize)),
             named(flows, byteOf(SetControl)));
}

// Each call has a full NegotiationTimeoutMs of its own, so the two waits in negotiate() can take
// about 6000 ms together. It gives up early on a refusal or a lost connection.
bool Rfc2217Transport::waitFor(const std::function<bool()> &done,
                               const std::function<void()> &waitHandler)
{
    const QDeadlineTimer deadline(NegotiationTimeoutMs);
    // Bytes that came in before this wait may already hold the answer, and waiting for new ones
    // would miss it.
    pull();
    while (!done() && refused.kind == Refusal::Kind::None) {
        if (!waitAWhile(deadline, waitHandler))
            return false;
    }
    return done() && refused.kind == Refusal::Kind::None;
}

// An outright refusal says more than a timeout, so it wins over the reason given for silence.
LinkTransport::Refusal Rfc2217Transport::refusedOr(Refusal::Kind silence) const
{
    return refused.kind == Refusal::Kind::None ? Refusal{silence} : refused;
}

// Call it only when all five replies are in. The first difference found is the one reported, in
// the order baud rate, data bits, parity, stop bits, flow control.
LinkTransport::Refusal Rfc2217Transport::mismatch() const
{
    using Kind = Refusal::Kind;
    const auto byteOf = [this](unsigned char command) {
        return static_cast<unsigned char>(replies.value(command).at(0));
    };
    const quint32 baud = baudOf(replies.value(SetBaudRate));
    if (baud != BaudRate)
        return {Kind::BaudRate, baud, BaudRate};
    if (byteOf(SetDataSize) != DataBits)
        return {Kind::DataBits, byteOf(SetDataSize)};
    if (byteOf(SetParity) != NoParity)
        return {Kind::Parity, byteOf(SetParity)};
    if (byteOf(SetStopSize) != OneStopBit)
        return {Kind::StopBits, byteOf(SetStopSize)};
    if (byteOf(SetControl) != NoFlowControl)
        return {Kind::FlowControl, byteOf(SetControl)};
    return {};
}
