// SPDX-License-Identifier: MIT
#ifndef TELNETCODEC_H
#define TELNETCODEC_H

#include <QByteArray>
#include <QList>

// The telnet framing of a byte stream: 0xFF (IAC) starts a command, and a data
// byte 0xFF is sent doubled. decode() takes what arrives, in pieces cut
// anywhere, and gives back the data with the commands taken out; the commands
// wait in takeCommands().
class TelnetCodec
{
public:
    enum : unsigned char {
        SE = 240,
        SB = 250,
        WILL = 251,
        WONT = 252,
        DO = 253,
        DONT = 254,
        IAC = 255,
    };

    struct Command
    {
        unsigned char verb = 0;   // WILL, WONT, DO, DONT or SB
        unsigned char option = 0; // the option it is about
        QByteArray payload;       // a subnegotiation's bytes, undoubled
    };

    static QByteArray escape(const QByteArray &data);
    // A negotiation, or a subnegotiation with its payload escaped.
    static QByteArray negotiation(unsigned char verb, unsigned char option);
    static QByteArray subnegotiation(unsigned char option, const QByteArray &payload);

    QByteArray decode(const QByteArray &bytes);
    QList<Command> takeCommands();

private:
    enum class State { Data, Command, Option, Sub, SubCommand };

    State state = State::Data;
    Command pending;
    QList<Command> commands;
};

#endif // TELNETCODEC_H
