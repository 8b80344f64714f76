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
#define RESTART_FLAGS (RESTART_POWER_ON | RESTART_EXTERNAL | RESTART_BROWN_OUT | RESTART_WATCHDOG)

int main(void)
{
    // Why the board started is kept for the host; a watchdog reset leaves
    // the watchdog running, and it is set anew here.
    frame_restarted(MCUSR & RESTART_FLAGS);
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

    uint8_t request[REQUEST_SIZE];
    for (;;) {
        clock_watch(1);
        while (!line_take(request)) {
            servo_idle();
            line_sleep();
        }
        clock_watch(0);
        frame_answer(request);
    }
}
