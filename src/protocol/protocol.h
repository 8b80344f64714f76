// SPDX-License-Identifier: MIT
#ifndef PROTOCOL_H
#define PROTOCOL_H

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Frames spoken with the sonar controller board. The program writes a 4-byte
// request (start byte, command, argument, CRC-8 of command and argument) and
// reads a 7-byte reply (any leading byte, status, 4 payload bytes, CRC-8 of
// bytes 1..5). Everything here is a pure function so that the board emulator
// builds and checks exactly the same bytes as the program.

// Dallas/Maxim 1-Wire CRC-8 (x^8 + x^5 + x^4 + 1, reflected 0x8C), entry i is
// the CRC of the single byte i.
extern const unsigned char Tablica_CRC[256];

enum : unsigned char {
    FRAME_START = 0x55,
    CMD_SERVO = 10,
    CMD_INIT = 11,
    CMD_MEASURE = 12,
    ST_SERVO_OK = 26,
    ST_INIT_OK = 27,
    ST_RETRY = 29,
};

// A raw range is 0.085 mm per count; this value means "no echo".
constexpr int RAW_OUT_OF_RANGE = 20000;

namespace protocol {

constexpr int RequestSize = 4;
constexpr int ReplySize = 7;

// CRC-8 from 0, no final XOR (CRC-8/MAXIM).
unsigned char crc8(QByteArrayView bytes);

QByteArray request(unsigned char command, unsigned char argument);

// Reply bytes beyond the received length read as 0, as the board protocol
// treats a missing byte.
unsigned char replyByte(const QByteArray &reply, int index);
bool checksumOk(const QByteArray &reply);
unsigned char status(const QByteArray &reply);

// Firmware version carried by an ST_INIT_OK reply.
int versionMajor(const QByteArray &reply);
int versionMinor(const QByteArray &reply);
// Why the board last started, as the chip's reset flags, and how many
// greetings it answered since then, as this firmware fills an ST_INIT_OK
// reply; a board that fills neither sends 0 for both.
constexpr int RestartPowerOn = 0x01;
constexpr int RestartExternal = 0x02;
constexpr int RestartBrownOut = 0x04;
constexpr int RestartWatchdog = 0x08;
int restartFlags(const QByteArray &reply);
int greetingsBefore(const QByteArray &reply);

// Raw ranges of a measurement reply, high byte first.
int leftRange(const QByteArray &reply);
int rightRange(const QByteArray &reply);
// Whether a measurement reply carries ranges: a short one does not, nor a
// well-formed ST_RETRY, the board asking for the request again. Anything else
// is taken as it comes, as a board may put any status and check byte in it.
bool measurementAnswered(const QByteArray &reply);

// What a whole frame says, for a trace of the line: the command or status by
// name and whether its checksum holds ("CMD_SERVO 90, suma dobra").
QString describeRequest(QByteArrayView request);
QString describeReply(const QByteArray &reply);

// What keeps a measurement reply from being one a board that fills its
// status and check byte sends, in the order tested.
enum class ReplyFault {
    None,
    Short,            // fewer than 7 bytes
    NoStartByte,      // byte 0 is not FRAME_START
    BadChecksum,      // byte 6 is not the CRC-8 of bytes 1..5
    UnexpectedStatus, // not `expectedStatus`
    ExtraBytes,       // more bytes were already waiting behind the seventh
};
ReplyFault measurementFault(const QByteArray &reply, unsigned char expectedStatus,
                            bool moreBytesWaiting);
// A status a board may give its measurement replies and be told from a
// board that answers with whatever frame it has: not another command's
// success status, nor the board asking for the request again.
bool ownMeasurementStatus(unsigned char status);

// A complete 7-byte reply with a valid checksum; the board side of the line.
QByteArray reply(unsigned char status, unsigned char b2 = 0, unsigned char b3 = 0,
                 unsigned char b4 = 0, unsigned char b5 = 0, unsigned char lead = FRAME_START);
QByteArray initReply(unsigned char major, unsigned char minor);
QByteArray measureReply(int left, int right);

} // namespace protocol

#endif // PROTOCOL_H
