// SPDX-License-Identifier: MIT
#include "servo.h"

#include "board.h"
#include "clock.h"
#include "line.h"

#include <avr/interrupt.h>
#include <avr/io.h>

#define SERVO_TOP (CLOCK_PERIOD - 1)
// A compare value is written only this far from either end of a pulse and
// from the period's end, so that no pulse is ever cut or stretched, whether
// the chip takes it at the period's start (silicon) or at once (simulators).
#define GUARD_COUNTS (COUNTS_PER_US * 100ul)
// A held frame lasts at most two periods.
#define HOLD_COUNTS (2 * CLOCK_PERIOD)
// The acknowledgement's 7 bytes of 10 bits on the line.
#define ACK_COUNTS (7ul * 10ul * 1000000ul * COUNTS_PER_US / LINE_BAUD)
#define ACK_LIMIT_COUNTS (SERVO_ACK_LIMIT_MS * COUNTS_PER_MS)
#define TIMER1_PWM _BV(WGM11)
#define TIMER1_MODE_A (_BV(COM1A1) | TIMER1_PWM)
#define TIMER1_MODE_B (_BV(WGM13) | _BV(WGM12))
#define TIMER1_RUN _BV(CS11)

#if SERVO_MIN_US + SERVO_TRIM_US < 400 || SERVO_MAX_US + SERVO_TRIM_US > 2600 ||                   \
    SERVO_MIN_US >= SERVO_MAX_US
#error SERVO_MIN_US, SERVO_MAX_US and SERVO_TRIM_US must give pulses from 400 to 2600 us
#endif
#if SERVO_DEG_PER_S < 10
#error SERVO_DEG_PER_S below 10 would not fit a move in the reply window
#endif

static uint8_t current_angle;
static uint16_t current_width;
// The pulses are left out after last_start, the start of the last one given.
static uint8_t holding;
static uint32_t last_start;
static uint32_t arrives;

static uint16_t pulse_counts(uint8_t angle)
{
    const uint32_t turned = SERVO_REVERSED ? SERVO_MAX_ANGLE - angle : angle;
    const uint32_t span = (SERVO_MAX_US - SERVO_MIN_US) * COUNTS_PER_US;
    return (uint16_t)((SERVO_MIN_US + SERVO_TRIM_US) * COUNTS_PER_US +
                      (turned * span + SERVO_MAX_ANGLE / 2) / SERVO_MAX_ANGLE);
}

void servo_init(uint8_t angle)
{
    // Fast PWM with ICR1 as top (mode 14), OC1A set at the bottom and cleared
    // on the compare match: one pulse at the start of every period, high for
    // one count more than the compare value.
    current_angle = angle;
    current_width = pulse_counts(angle);
    ICR1 = SERVO_TOP;
    OCR1A = current_width - 1;
    TCNT1 = 0;
    TCCR1A = TIMER1_MODE_A;
    TCCR1B = TIMER1_MODE_B | TIMER1_RUN;
    SERVO_DDR |= SERVO_BIT;
    arrives = clock_now();
}

// Sleeps until Timer1 is past the pulse under way and not about to start the
// next one; returns with interrupts off and the period's end in *period_end.
static void wait_between_pulses(uint32_t *period_end)
{
    for (;;) {
        cli();
        const uint32_t now = clock_now();
        const uint16_t count = TCNT1;
        if (count > current_width + GUARD_COUNTS && count < SERVO_TOP - GUARD_COUNTS) {
            *period_end = now - count + CLOCK_PERIOD;
            return;
        }
        sei();
        clock_nap();
    }
}

// Starts a period, and with it a pulse of `width`, now: the counter is put at
// the top with its clock stopped, and the bottom that follows raises the pin.
// The count is read before the clock stops, as a stopped Timer1 reads 0 in
// simulators. An overflow since clock_now() is taken now, whose flag the
// period's own would otherwise hide, unless it came after the read: the move
// from the count read to the top stands for it.
static void start_period(uint16_t width)
{
    cli();
    clock_now();
    const uint16_t at = TCNT1;
    TCCR1B = TIMER1_MODE_B;
    if (at > SERVO_TOP / 2)
        TIFR1 = _BV(TOV1);
    else
        clock_now();
    OCR1A = width - 1;
    TCNT1 = SERVO_TOP;
    clock_moved(at, SERVO_TOP);
    TCCR1A = TIMER1_MODE_A;
    TCCR1B = TIMER1_MODE_B | TIMER1_RUN;
    // Silicon wraps to the bottom at the next count and flags the overflow;
    // simulators may start the period afresh without the flag.
    const uint16_t started = TCNT1;
    if (started != SERVO_TOP && !(TIFR1 & _BV(TOV1)))
        clock_moved(SERVO_TOP, started);
    last_start = clock_now() + 1;
    holding = 0;
    sei();
}

// When a held frame may end: 20 ms after the last pulse began.
static void wait_out_frame(void)
{
    clock_wait_until(last_start + CLOCK_PERIOD);
}

void servo_move(uint8_t angle)
{
    const uint32_t asked = clock_now();
    if (angle > SERVO_MAX_ANGLE)
        angle = SERVO_MAX_ANGLE;
    const uint16_t width = pulse_counts(angle);
    const uint32_t travel = angle > current_angle ? angle - current_angle : current_angle - angle;
    // The pulse for the new angle starts a period of its own, as soon as the
    // last pulse is 20 ms old.
    servo_hold();
    wait_out_frame();
    start_period(width);
    current_angle = angle;
    current_width = width;

    const uint32_t settle_us =
        (travel * 1000000ul + SERVO_DEG_PER_S - 1) / SERVO_DEG_PER_S + SERVO_RING_US;
    arrives = last_start + width + settle_us * COUNTS_PER_US;
    const uint32_t ack = arrives - ACK_COUNTS;
    const uint32_t latest = asked + ACK_LIMIT_COUNTS;
    clock_wait_until((int32_t)(latest - ack) < 0 ? latest : ack);
}

void servo_wait(void)
{
    clock_wait_until(arrives);
}

void servo_hold(void)
{
    if (holding)
        return;
    uint32_t period_end;
    wait_between_pulses(&period_end);
    TCCR1A = TIMER1_PWM;
    // Timer1's control written again: simulators take a new output mode only
    // then, and may move the counter, which the clock takes note of.
    const uint16_t at = TCNT1;
    TCCR1B = TIMER1_MODE_B | TIMER1_RUN;
    clock_moved(at, TCNT1);
    last_start = period_end - CLOCK_PERIOD;
    holding = 1;
    sei();
}

void servo_resume(void)
{
    if (!holding)
        return;
    wait_out_frame();
    start_period(current_width);
}

void servo_idle(void)
{
    if (holding && clock_reached(last_start + HOLD_COUNTS))
        start_period(current_width);
}
