// SPDX-License-Identifier: MIT
#include "servo.h"

#include "board.h"
#include "clock.h"

#include <avr/interrupt.h>
#include <avr/io.h>
#include <util/atomic.h>

#define SERVO_TOP (CLOCK_PERIOD - 1)
// The least low time between the end of one pulse and the next one, so that
// the servo always sees two separate pulses.
#define LEAST_GAP_COUNTS (COUNTS_PER_MS / 2)
#define TIMER1_MODE_A _BV(COM1A1) | _BV(WGM11)
#define TIMER1_MODE_B _BV(WGM13) | _BV(WGM12)
#define TIMER1_RUN _BV(CS11)

static uint8_t current_angle;
static uint16_t current_width;

// A 16-bit timer register is read through a shared temporary byte that the
// echo interrupts also use, so outside them it is read with interrupts off.
static uint16_t timer1_count(void)
{
    uint16_t count;
    ATOMIC_BLOCK(ATOMIC_RESTORESTATE)
    {
        count = TCNT1;
    }
    return count;
}

static uint16_t pulse_counts(uint8_t angle)
{
    return (uint16_t)(COUNTS_PER_MS +
                      ((uint32_t)angle * COUNTS_PER_MS + SERVO_MAX_ANGLE / 2) / SERVO_MAX_ANGLE);
}

void servo_init(uint8_t angle)
{
    // Fast PWM with ICR1 as top (mode 14), OC1A set at the bottom and cleared
    // on the compare match: one pulse at the start of every period.
    current_angle = angle;
    current_width = pulse_counts(angle);
    ICR1 = SERVO_TOP;
    OCR1A = current_width;
    TCNT1 = 0;
    TCCR1A = TIMER1_MODE_A;
    TCCR1B = TIMER1_MODE_B | TIMER1_RUN;
    SERVO_DDR |= SERVO_BIT;
}

void servo_move(uint8_t angle)
{
    if (angle > SERVO_MAX_ANGLE)
        angle = SERVO_MAX_ANGLE;
    const uint16_t width = pulse_counts(angle);
    const uint8_t travel = angle > current_angle ? angle - current_angle : current_angle - angle;

    // A pulse under way is never cut short.
    while (timer1_count() < current_width + LEAST_GAP_COUNTS)
        clock_nap();
    // The next period starts now rather than up to 20 ms later: the counter is
    // put at the top with its clock stopped, and the bottom that follows
    // loads the new compare value and raises the pin. Writing the compare
    // value with the clock stopped also keeps simulators that miss the
    // double-buffered update right.
    cli();
    TCCR1B = TIMER1_MODE_B;
    const uint16_t at = TCNT1;
    OCR1A = width;
    TCNT1 = SERVO_TOP;
    clock_moved(at, SERVO_TOP);
    TCCR1B = TIMER1_MODE_B | TIMER1_RUN;
    sei();
    const uint32_t started = clock_now() + 1;
    current_angle = angle;
    current_width = width;

    const uint32_t settle =
        (SETTLE_BASE_US + (uint32_t)travel * SETTLE_PER_DEGREE_US) * (COUNTS_PER_MS / 1000u);
    clock_wait_until(started + width + settle);
}
