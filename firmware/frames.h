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

// The INIT reply carries, in byte 2, the reset flags the board started with
// (RESTART_*), and in byte 4 how many INIT replies came before it since then,
// so that a host tells a restart from its own second greeting.
#define GREETINGS_COUNTED 255
#define RESTART_POWER_ON 0x01
#define RESTART_EXTERNAL 0x02
#define RESTART_BROWN_OUT 0x04
#define RESTART_WATCHDOG 0x08

uint8_t frame_crc(const uint8_t *bytes, uint8_t count);
// Takes note of why the board started: MCUSR's reset flags.
void frame_restarted(uint8_t cause);
// Carries out one request and sends its reply.
void frame_answer(const uint8_t *request);

#endif // FRAMES_H
