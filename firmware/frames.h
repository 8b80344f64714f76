// SPDX-License-Identifier: MIT
// Request and reply frames. A request is 4 bytes: FRAME_START, command,
// argument, CRC-8 of command and argument. A reply is 7 bytes: FRAME_START,
// status, 4 payload bytes, CRC-8 of status and payload. The CRC is the
// Dallas/Maxim 1-Wire one (reflected 0x8C, from 0, no final XOR).
#ifndef FRAMES_H
#define FRAMES_H

#include <stdint.h>

#define FRAME_START 0x55
#define REQUEST_SIZE 4
#define REPLY_SIZE 7

#define CMD_SERVO 10
#define CMD_INIT 11
#define CMD_MEASURE 12

#define ST_SERVO_OK 26
#define ST_INIT_OK 27
#define ST_RETRY 29
// Measurement replies carry a status of their own, which no other reply uses.
#define ST_MEASURED CMD_MEASURE

uint8_t frame_crc(const uint8_t *bytes, uint8_t count);
// Carries out one request and sends its reply.
void frame_answer(const uint8_t *request);

#endif // FRAMES_H
