// SPDX-License-Identifier: MIT
// Sonar controller board firmware: answers the program's requests on the
// serial line, turns the servo and pings the two sensors.
#include "board.h"
#include "clock.h"
#include "frames.h"
#include "line.h"
#include "ranger.h"
#include "servo.h"

#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/wdt.h>

#define START_ANGLE 90

int main(void)
{
    // A watchdog reset leaves the watchdog running; it is set anew here.
    MCUSR = 0;
    wdt_enable(WDTO_500MS);
    // Edge-triggered external interrupts before anything else: a low level
    // on D2 or D3 would otherwise keep requesting INT0 or INT1.
    EICRA = _BV(ISC10) | _BV(ISC00);

    clock_init();
    servo_init(START_ANGLE);
    ranger_init();
    line_init();
    sei();

    // Bytes before a start byte are skipped; the three after it complete the
    // request whatever they hold.
    uint8_t request[REQUEST_SIZE];
    for (;;) {
        request[0] = line_read();
        if (request[0] != FRAME_START)
            continue;
        for (uint8_t i = 1; i < REQUEST_SIZE; ++i)
            request[i] = line_read();
        frame_answer(request);
    }
}
