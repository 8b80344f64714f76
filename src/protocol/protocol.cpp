// SPDX-License-Identifier: MIT
#include "protocol.h"

#include <initializer_list>
#include <utility>

// Builds, checks and describes the 4-byte requests and 7-byte replies of the serial line. Both
// checksums run over the bytes between the first and the last, so the start byte is outside them
// and has to be tested on its own. The reply readers go through replyByte, which lets them take a
// reply cut short, and callers that need a whole frame test its length first. The same table
// serves the builders and the checks, so a frame built here passes them.
const unsigned char Tablica_CRC[256] = {
    0x00, 0x5E, 0xBC, 0xE2, 0x61, 0x3F, 0xDD, 0x83, 0xC2, 0x9C, 0x7E, 0x20, 0xA3, 0xFD, 0x1F, 0x41,
    0x9D, 0xC3, 0x21, 0x7F, 0xFC, 0xA2, 0x40, 0x1E, 0x5F, 0x01, 0xE3, 0xBD, 0x3E, 0x60, 0x82, 0xDC,
    0x23, 0x7D, 0x9F, 0xC1, 0x42, 0x1C, 0xFE, 0xA0, 0xE1, 0xBF, 0x5D, 0x03, 0x80, 0xDE, 0x3C, 0x62,
    0xBE, 0xE0, 0x02, 0x5C, 0xDF, 0x81, 0x63, 0x3D, 0x7C, 0x22, 0xC0, 0x9E, 0x1D, 0x43, 0xA1, 0xFF,
    0x46, 0x18, 0xFA, 0xA4, 0x27, 0x79, 0x9B, 0xC5, 0x84, 0xDA, 0x38, 0x66, 0xE5, 0xBB, 0x59, 0x07,
    0xDB, 0x85, 0x67, 0x39, 0xBA, 0xE4, 0x06, 0x58, 0x19, 0x47, 0xA5, 0xFB, 0x78, 0x26, 0xC4, 0x9A,
    0x65, 0x3B, 0xD9, 0x87, 0x04, 0x5A, 0xB8, 0xE6, 0xA7, 0xF9, 0x1B, 0x45, 0xC6, 0x98, 0x7A, 0x24,
    0xF8, 0xA6, 0x44, 0x1A, 0x99, 0xC7, 0x25, 0x7B, 0x3A, 0x64, 0x86, 0xD8, 0x5B, 0x05, 0xE7, 0xB9,
    0x8C, 0xD2, 0x30, 0x6E, 0xED, 0xB3, 0x51, 0x0F, 0x4E, 0x10, 0xF2, 0xAC, 0x2F, 0x71, 0x93, 0xCD,
    0x11, 0x4F, 0xAD, 0xF3, 0x70, 0x2E, 0xCC, 0x92, 0xD3, 0x8D, 0x6F, 0x31, 0xB2, 0xEC, 0x0E, 0x50,
    0xAF, 0xF1, 0x13, 0x4D, 0xCE, 0x90, 0x72, 0x2C, 0x6D, 0x33, 0xD1, 0x8F, 0x0C, 0x52, 0xB0, 0xEE,
    0x32, 0x6C, 0x8E, 0xD0, 0x53, 0x0D, 0xEF, 0xB1, 0xF0, 0xAE, 0x4C, 0x12, 0x91, 0xCF, 0x2D, 0x73,
    0xCA, 0x94, 0x76, 0x28, 0xAB, 0xF5, 0x17, 0x49, 0x08, 0x56, 0xB4, 0xEA, 0x69, 0x37, 0xD5, 0x8B,
    0x57, 0x09, 0xEB, 0xB5, 0x36, 0x68, 0x8A, 0xD4, 0x95, 0xCB, 0x29, 0x77, 0xF4, 0xAA, 0x48, 0x16,
    0xE9, 0xB7, 0x55, 0x0B, 0x88, 0xD6, 0x34, 0x6A, 0x2B, 0x75, 0x97, 0xC9, 0x4A, 0x14, 0xF6, 0xA8,
    0x74, 0x2A, 0xC8, 0x96, 0x15, 0x4B, 0xA9, 0xF7, 0xB6, 0xE8, 0x0A, 0x54, 0xD7, 0x89, 0x6B, 0x35,
};

namespace protocol {

unsigned char crc8(QByteArrayView bytes)
{
    unsigned char crc = 0;
    // Each byte is folded into the running value, which then picks the next table entry: 0B 00
    // gives 0x20, then 0x23. The cast matters where char is signed, as a byte above 0x7F would
    // make the index negative. No bytes at all give 0.
    for (char b : bytes)
        crc = Tablica_CRC[crc ^ static_cast<unsigned char>(b)];
    return crc;
}

QByteArray request(unsigned char command, unsigned char argument)
{
    // The frame starts with undefined contents, so each byte has to be set, and bytes 1 and 2
    // before the checksum reads them.
    QByteArray frame(RequestSize, Qt::Uninitialized);
    frame[0] = char(FRAME_START);
    frame[1] = char(command);
    frame[2] = char(argument);
    frame[3] = char(crc8(QByteArrayView(frame).sliced(1, 2)));
    return frame;
}

unsigned char replyByte(const QByteArray &reply, int index)
{
    // Only the upper end is tested, so index must be 0 or more.
    return index < reply.size() ? static_cast<unsigned char>(reply.at(index)) : 0;
}

bool checksumOk(const QByteArray &reply)
{
    unsigned char crc = 0;
    // Reads through replyByte rather than a slice, which must not reach past a short reply. An
    // empty reply reads as zeros throughout and passes, so the length has to be tested separately,
    // as the callers here do.
    for (int i = 1; i <= 5; ++i)
        crc = Tablica_CRC[crc ^ replyByte(reply, i)];
    return replyByte(reply, 6) == crc;
}

unsigned char status(const QByteArray &reply)
{
    return replyByte(reply, 1);
}

int versionMajor(const QByteArray &reply)
{
    return replyByte(reply, 3);
}

int versionMinor(const QByteArray &reply)
{
    return replyByte(reply, 5);
}

int restartFlags(const QByteArray &reply)
{
    return replyByte(reply, 2);
}

int greetingsBefore(const QByteArray &reply)
{
    return replyByte(reply, 4);
}

int leftRange(const QByteArray &reply)
{
    // Bytes 0x01 and 0x2C give 1 * 256 + 44 = 300 counts; the result lies between 0 and 65535.
    return replyByte(reply, 2) * 256 + replyByte(reply, 3);
}

int rightRange(const QByteArray &reply)
{
    return replyByte(reply, 4) * 256 + replyByte(reply, 5);
}

bool measurementAnswered(const QByteArray &reply)
{
    // The size comes first, since missing bytes read as 0 could pass for ranges. A retry status
    // with a wrong checksum still counts as an answer.
    return reply.size() >= ReplySize && !(status(reply) == ST_RETRY && checksumOk(reply));
}

namespace {

QString named(unsigned char code,
              std::initializer_list<std::pair<unsigned char, const char *>> names,
              const char *unnamed)
{
    for (const auto &[value, name] : names) {
        if (value == code)
            return QLatin1String(name);
    }
    // Only the digits are put in upper case, so the x stays small: an unlisted command 15 becomes
    // "polecenie 0x0F".
    return QStringLiteral("%1 0x%2").arg(
        QLatin1String(unnamed),
        QString::number(code, 16).rightJustified(2, QLatin1Char('0')).toUpper());
}

QString checksumWord(bool ok)
{
    return ok ? QStringLiteral("suma dobra") : QStringLiteral("suma zla");
}

} // namespace

QString describeRequest(QByteArrayView frame)
{
    if (frame.size() != RequestSize)
        return QString();
    const auto command = static_cast<unsigned char>(frame.at(1));
    const auto argument = static_cast<unsigned char>(frame.at(2));
    QString text = named(
        command, {{CMD_SERVO, "CMD_SERVO"}, {CMD_INIT, "CMD_INIT"}, {CMD_MEASURE, "CMD_MEASURE"}},
        "polecenie");
    if (command == CMD_SERVO)
        text += QLatin1Char(' ') + QString::number(argument);
    // The checksum does not cover the start byte, so a wrong one is told apart from "suma zla" and
    // both can appear.
    if (static_cast<unsigned char>(frame.at(0)) != FRAME_START)
        text += QStringLiteral(", bez bajtu startu");
    return text + QStringLiteral(", ") +
           checksumWord(static_cast<unsigned char>(frame.at(3)) == crc8(frame.sliced(1, 2)));
}

QString describeReply(const QByteArray &frame)
{
    if (frame.size() != ReplySize)
        return QString();
    return named(status(frame),
                 {{ST_SERVO_OK, "ST_SERVO_OK"}, {ST_INIT_OK, "ST_INIT_OK"}, {ST_RETRY, "ST_RETRY"}},
                 "status") +
           QStringLiteral(", ") + checksumWord(checksumOk(frame));
}

// Returns the first fault only, so the order matters: the length is settled before any byte is
// read, and the checksum before the status, which means little in a damaged frame. A reply with a
// bad checksum and more bytes behind it gives BadChecksum.
ReplyFault measurementFault(const QByteArray &reply, unsigned char expectedStatus,
                            bool moreBytesWaiting)
{
    if (reply.size() < ReplySize)
        return ReplyFault::Short;
    if (replyByte(reply, 0) != FRAME_START)
        return ReplyFault::NoStartByte;
    if (!checksumOk(reply))
        return ReplyFault::BadChecksum;
    if (status(reply) != expectedStatus)
        return ReplyFault::UnexpectedStatus;
    if (moreBytesWaiting)
        return ReplyFault::ExtraBytes;
    return ReplyFault::None;
}

bool ownMeasurementStatus(unsigned char status)
{
    // The status measureReply sends, CMD_MEASURE, passes this test.
    return status != ST_SERVO_OK && status != ST_INIT_OK && status != ST_RETRY;
}

QByteArray reply(unsigned char status, unsigned char b2, unsigned char b3, unsigned char b4,
                 unsigned char b5, unsigned char lead)
{
    QByteArray frame(ReplySize, Qt::Uninitialized);
    frame[0] = char(lead);
    frame[1] = char(status);
    frame[2] = char(b2);
    frame[3] = char(b3);
    frame[4] = char(b4);
    frame[5] = char(b5);
    // Must follow bytes 1 to 5; lead is left out, so another leading byte keeps the checksum
    // valid.
    frame[6] = char(crc8(QByteArrayView(frame).sliced(1, 5)));
    return frame;
}

QByteArray initReply(unsigned char major, unsigned char minor)
{
    // The zeros fall in bytes 2 and 4, so restartFlags and greetingsBefore both read 0 from this
    // reply.
    return reply(ST_INIT_OK, 0, major, 0, minor);
}

// Each range goes out as two bytes, so it must lie within 0 to 65535: 20000 is sent as 0x4E 0x20
// and read back as 78 * 256 + 32.
QByteArray measureReply(int left, int right)
{
    // The measurement's own status, the command's code: not another command's
    // success status, so that a program that checks the replies can tell them apart.
    return reply(CMD_MEASURE, left >> 8, left & 0xFF, right >> 8, right & 0xFF);
}

} // namespace protocol
