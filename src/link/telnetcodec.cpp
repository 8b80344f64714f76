// SPDX-License-Identifier: MIT
#include "telnetcodec.h"

#include <initializer_list>

namespace {

QByteArray bytesOf(std::initializer_list<unsigned char> values)
{
    QByteArray out;
    for (const unsigned char value : values)
        out += char(value);
    return out;
}

} // namespace

// Doubles each 0xFF so that the far end does not take it for the start of a command: 41 FF 42 goes
// out as 41 FF FF 42. The four spare bytes are a guess at growth, not a limit.
QByteArray TelnetCodec::escape(const QByteArray &data)
{
    QByteArray out;
    out.reserve(data.size() + 4);
    for (const char byte : data) {
        out += byte;
        if (static_cast<unsigned char>(byte) == IAC)
            out += byte;
    }
    return out;
}

QByteArray TelnetCodec::negotiation(unsigned char verb, unsigned char option)
{
    return bytesOf({IAC, verb, option});
}

// The payload alone is escaped. The IAC bytes of the opening and closing marks must stay single,
// or the far end would read them as data.
QByteArray TelnetCodec::subnegotiation(unsigned char option, const QByteArray &payload)
{
    return bytesOf({IAC, SB, option}) + escape(payload) +
           bytesOf({IAC, SE});
}

// The state, the pending command and the queue outlive the call, so a sequence may be cut at any
// byte: a piece ending in FF and a next one starting with FF give one data byte FF, out of the
// second call.
QByteArray TelnetCodec::decode(const QByteArray &bytes)
{
    QByteArray data;
    data.reserve(bytes.size());
    for (const char raw : bytes) {
        const auto byte = static_cast<unsigned char>(raw);
        switch (state) {
        case State::Data:
            if (byte == IAC)
                state = State::Command;
            else
                data += raw;
            break;
        case State::Command:
            if (byte == IAC) {
                data += raw;
                state = State::Data;
            } else if (byte >= WILL || byte == SB) {
                // WILL to DONT, 251 to 254, land here; 255 was taken by the branch above.
                pending = Command{byte, 0, {}};
                state = State::Option;
            } else {
                // NOP, a go-ahead, a mark: nothing the data needs.
                state = State::Data;
            }
            break;
        case State::Option:
            pending.option = byte;
            if (pending.verb == SB) {
                state = State::Sub;
            } else {
                commands << pending;
                state = State::Data;
            }
            break;
        case State::Sub:
            if (byte == IAC)
                state = State::SubCommand;
            else
                pending.payload += raw;
            break;
        case State::SubCommand:
            if (byte == IAC) {
                pending.payload += raw;
                state = State::Sub;
            } else {
                // SE, or anything else a broken peer ends it with.
                commands << pending;
                state = State::Data;
            }
            break;
        }
    }
    return data;
}

QList<TelnetCodec::Command> TelnetCodec::takeCommands()
{
    // Empties the queue, so a command is handed out once; one still incomplete stays in pending.
    return std::exchange(commands, {});
}
