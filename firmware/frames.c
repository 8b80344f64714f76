// SPDX-License-Identifier: MIT
#include "frames.h"

#include "board.h"
#include "line.h"
#include "ranger.h"
#include "servo.h"

#include <util/crc16.h>

static uint8_t restart_cause;
static uint8_t greetings;

uint8_t frame_crc(const uint8_t *bytes, uint8_t count)
{
    uint8_t crc = 0;
    while (count--)
        crc = _crc_ibutton_update(crc, *bytes++);
    return crc;
}

void frame_restarted(uint8_t cause)
{
    restart_cause = cause;
}

static void reply(uint8_t status, uint8_t b2, uint8_t b3, uint8_t b4, uint8_t b5)
{
    uint8_t frame[REPLY_SIZE] = {FRAME_START, status, b2, b3, b4, b5, 0};
    frame[REPLY_SIZE - 1] = frame_crc(frame + 1, REPLY_SIZE - 2);
    line_write(frame, REPLY_SIZE);
}

static void measure(void)
{
    uint16_t left;
    uint16_t right;
    servo_resume();
    servo_wait();
    ranger_measure(&left, &right);
    reply(ST_MEASURED, left >> 8, left & 0xFF, right >> 8, right & 0xFF);
    // The next move then starts as soon as it is asked for.
    servo_hold();
}

void frame_answer(const uint8_t *request)
{
    // A request damaged on the line, or one this board does not know, is not
    // carried out: the program sends it again on ST_RETRY.
    if (frame_crc(request + 1, 2) != request[3]) {
        reply(ST_RETRY, 0, 0, 0, 0);
        return;
    }
    switch (request[1]) {
    case CMD_SERVO:
        servo_move(request[2]);
        reply(ST_SERVO_OK, 0, 0, 0, 0);
        break;
    case CMD_INIT:
        servo_resume();
        reply(ST_INIT_OK, restart_cause, FIRMWARE_MAJOR, greetings, FIRMWARE_MINOR);
        if (greetings < GREETINGS_COUNTED)
            ++greetings;
        break;
    case CMD_MEASURE:
        measure();
        break;
    default:
        reply(ST_RETRY, 0, 0, 0, 0);
        break;
    }
}
