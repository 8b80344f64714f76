// SPDX-License-Identifier: MIT
#include "frames.h"

#include "board.h"
#include "line.h"
#include "ranger.h"
#include "servo.h"

#include <util/crc16.h>

uint8_t frame_crc(const uint8_t *bytes, uint8_t count)
{
    uint8_t crc = 0;
    while (count--)
        crc = _crc_ibutton_update(crc, *bytes++);
    return crc;
}

static void reply(uint8_t status, uint8_t b2, uint8_t b3, uint8_t b4, uint8_t b5)
{
    uint8_t frame[REPLY_SIZE] = {FRAME_START, status, b2, b3, b4, b5, 0};
    frame[REPLY_SIZE - 1] = frame_crc(frame + 1, REPLY_SIZE - 2);
    line_write(frame, REPLY_SIZE);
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
        reply(ST_INIT_OK, 0, FIRMWARE_MAJOR, 0, FIRMWARE_MINOR);
        break;
    case CMD_MEASURE: {
        uint16_t left;
        uint16_t right;
        ranger_measure(&left, &right);
        reply(ST_MEASURED, left >> 8, left & 0xFF, right >> 8, right & 0xFF);
        break;
    }
    default:
        reply(ST_RETRY, 0, 0, 0, 0);
        break;
    }
}
