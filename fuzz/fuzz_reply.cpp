// SPDX-License-Identifier: MIT
// Any bytes as a board reply: the decoding functions must agree with the
// protocol worked out from first principles, whatever the length.

#include "protocol.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Aborts instead of using assert(), so the checks also run in builds with NDEBUG, and libFuzzer
// takes the abort as a crash and keeps the input.
void require(bool holds, const char *what)
{
    if (!holds) {
        std::fprintf(stderr, "fuzz_reply: %s\n", what);
        std::abort();
    }
}

// CRC-8/MAXIM bit by bit, independent of the table the program uses.
unsigned char crcBitwise(const unsigned char *bytes, size_t size)
{
    // The register starts at 0 and bits leave at the low end, hence the reflected polynomial 0x8C.
    // The single byte 0x01 gives 0x5E, and a run of zero bytes leaves 0.
    unsigned char crc = 0;
    for (size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0x8C : crc >> 1;
    }
    return crc;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray reply(reinterpret_cast<const char *>(data), qsizetype(size));
    // The model of the reply: a short input reads as if zeros followed, and bytes past ReplySize
    // are ignored. Three bytes of input leave padded[3] onwards at 0.
    unsigned char padded[protocol::ReplySize] = {};
    for (size_t i = 0; i < size && i < sizeof padded; ++i)
        padded[i] = data[i];

    // Goes two indexes beyond a full reply, so that reading past the end is tried even when no
    // byte is missing.
    for (int i = 0; i < protocol::ReplySize + 2; ++i)
        require(protocol::replyByte(reply, i) == (i < int(size) ? data[i] : 0),
                "replyByte differs from the byte received, or 0 past the end");
    require(protocol::crc8(reply) == crcBitwise(data, size), "crc8 differs from the bitwise CRC");
    // Byte 0 is outside the CRC, so a wrong start byte does not fail it. An empty reply must pass:
    // five zeros have CRC 0, which equals the padded checksum.
    require(protocol::checksumOk(reply) == (crcBitwise(padded + 1, 5) == padded[6]),
            "checksumOk differs from the CRC over bytes 1..5");
    require(protocol::status(reply) == padded[1], "status is not byte 1");
    // High byte first: 0x01 then 0x02 is 258.
    require(protocol::leftRange(reply) == padded[2] * 256 + padded[3], "leftRange");
    require(protocol::rightRange(reply) == padded[4] * 256 + padded[5], "rightRange");
    // The versions share their bytes with the low halves of the two ranges; which reading applies
    // depends on the reply's kind.
    require(protocol::versionMajor(reply) == padded[3], "versionMajor is not byte 3");
    require(protocol::versionMinor(reply) == padded[5], "versionMinor is not byte 5");

    // What the board side builds from these values decodes back to them.
    const QByteArray rebuilt =
        protocol::reply(padded[1], padded[2], padded[3], padded[4], padded[5], padded[0]);
    require(rebuilt.size() == protocol::ReplySize && protocol::checksumOk(rebuilt),
            "a built reply fails its own checksum");
    require(rebuilt.first(6) == QByteArray(reinterpret_cast<const char *>(padded), 6),
            "a built reply changed its bytes");
    // The rebuilt frame carries the same bytes 1 to 5, so its last byte is the only checksum that
    // the received reply may pass with.
    require(protocol::checksumOk(reply) == (padded[6] == uint8_t(rebuilt.at(6))),
            "checksumOk disagrees with the checksum the board sends");
    const QByteArray measured =
        protocol::measureReply(protocol::leftRange(reply), protocol::rightRange(reply));
    require(protocol::leftRange(measured) == protocol::leftRange(reply) &&
                protocol::rightRange(measured) == protocol::rightRange(reply),
            "ranges do not survive measureReply");
    const QByteArray init = protocol::initReply(padded[3], padded[5]);
    require(protocol::status(init) == ST_INIT_OK && protocol::versionMajor(init) == padded[3] &&
                protocol::versionMinor(init) == padded[5],
            "versions do not survive initReply");
    // Here the CRC covers just the two bytes between the start byte and the checksum.
    const QByteArray request = protocol::request(padded[1], padded[2]);
    require(request.size() == protocol::RequestSize && uint8_t(request.at(0)) == FRAME_START &&
                uint8_t(request.at(3)) == crcBitwise(padded + 1, 2),
            "request frame");
    return 0;
}
