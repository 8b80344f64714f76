// SPDX-License-Identifier: MIT
#include "ranger.h"

#include "board.h"
#include "clock.h"

#include <avr/interrupt.h>
#include <avr/io.h>
#include <util/delay.h>

// A sensor still sending the echo of an earlier ping ignores a trigger; a
// no-echo pulse lasts about 38 ms. An echo input held high for longer is a
// sensor that is missing (the pull-up) or stuck.
#define IDLE_WAIT_COUNTS (60 * COUNTS_PER_MS)
#define SENSOR_REST_COUNTS (SENSOR_REST_US * COUNTS_PER_US)
#define CROSS_REST_COUNTS (CROSS_REST_US * COUNTS_PER_US)
// An HC-SR04 raises its echo pin about 0.25 ms after the trigger; an echo
// is over within NO_ECHO counts (10 ms) of that or counts as none.
#define PING_LIMIT_US 12800u
#define TRIGGER_US 12

#define ROSE 1
#define FELL 2

static volatile uint8_t edges;
static volatile uint16_t rose_at;
static volatile uint16_t fell_at;
// When each sensor, left and right, was last triggered.
static uint32_t pinged_at[2];

// Runs in the edge interrupt of the one sensor being pinged: the count is
// read first, so that both edges of its pulse are stamped the same few cycles
// late.
static inline void stamp(uint16_t count, uint8_t pin)
{
    if (PIND & pin) {
        if (!(edges & ROSE)) {
            rose_at = count;
            edges = ROSE;
        }
    } else if (edges == ROSE) {
        fell_at = count;
        edges = ROSE | FELL;
    }
}

ISR(INT1_vect)
{
    stamp(TCNT1, LEFT_ECHO);
}

ISR(PCINT2_vect)
{
    stamp(TCNT1, RIGHT_ECHO);
}

// Only the pinged sensor's edges interrupt: the other one may still be ending
// an earlier pulse, and its interrupt would hold a time stamp up.
static void listen_to(uint8_t echo)
{
    EIFR = _BV(INTF1);
    PCIFR = _BV(PCIF2);
    EIMSK = echo == LEFT_ECHO ? _BV(INT1) : 0;
    PCICR = echo == RIGHT_ECHO ? _BV(PCIE2) : 0;
}

void ranger_init(void)
{
    PORTD &= ~(LEFT_TRIGGER | RIGHT_TRIGGER);
    DDRD |= LEFT_TRIGGER | RIGHT_TRIGGER;
    // The echo inputs pulled up: a missing sensor reads as an echo stuck
    // high, which is "no echo", instead of picking up random edges.
    DDRD &= ~(LEFT_ECHO | RIGHT_ECHO);
    PORTD |= LEFT_ECHO | RIGHT_ECHO;
    // INT1 on either edge of D3, the pin change interrupt on D5 only, each
    // enabled while its sensor is pinged.
    EICRA = _BV(ISC10) | _BV(ISC00);
    PCMSK2 = _BV(PCINT21);
    listen_to(0);
    const uint32_t now = clock_now();
    pinged_at[0] = now - SENSOR_REST_COUNTS;
    pinged_at[1] = now - SENSOR_REST_COUNTS;
}

static uint8_t waited_past(uint32_t since, uint32_t counts)
{
    return clock_now() - since > counts;
}

static uint16_t ping(uint8_t side, uint8_t trigger, uint8_t echo)
{
    clock_wait_until(pinged_at[side] + SENSOR_REST_COUNTS);
    clock_wait_until(pinged_at[!side] + CROSS_REST_COUNTS);
    uint32_t since = clock_now();
    while (PIND & echo) {
        if (waited_past(since, IDLE_WAIT_COUNTS))
            return NO_ECHO;
        clock_nap();
    }
    cli();
    edges = 0;
    listen_to(echo);
    sei();
    uint16_t width = NO_ECHO;
    pinged_at[side] = clock_now();
    PORTD |= trigger;
    _delay_us(TRIGGER_US);
    PORTD &= ~trigger;

    clock_sleep_until(&edges, ROSE | FELL, PING_LIMIT_US);
    cli();
    listen_to(0);
    if (edges & FELL) {
        // Never longer than a servo period: the counter wrapped at most once.
        width =
            (uint16_t)(fell_at >= rose_at ? fell_at - rose_at : fell_at + CLOCK_PERIOD - rose_at);
        if (width > NO_ECHO)
            width = NO_ECHO;
    }
    sei();
    return width;
}

void ranger_measure(uint16_t *left, uint16_t *right)
{
    *left = ping(0, LEFT_TRIGGER, LEFT_ECHO);
    *right = ping(1, RIGHT_TRIGGER, RIGHT_ECHO);
}
