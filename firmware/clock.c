// SPDX-License-Identifier: MIT
#include "clock.h"

#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/sleep.h>
#include <avr/wdt.h>
#include <util/atomic.h>

#define TIMER2_BY_8 _BV(CS21)
#define TIMER2_BY_1024 (_BV(CS22) | _BV(CS21) | _BV(CS20))
#define US_PER_ALARM_COUNT 64u

static uint32_t base;
static volatile uint8_t rang;

void clock_init(void)
{
    // Timer2 in CTC mode; it runs, and its interrupt is enabled, only in naps
    // and alarms.
    TCCR2A = _BV(WGM21);
    set_sleep_mode(SLEEP_MODE_IDLE);
}

uint32_t clock_now(void)
{
    uint32_t now;
    ATOMIC_BLOCK(ATOMIC_RESTORESTATE)
    {
        uint16_t count = TCNT1;
        // The overflow is polled, not taken by interrupt: an interrupt routine
        // would delay the echo edges' time stamps.
        if (TIFR1 & _BV(TOV1)) {
            TIFR1 = _BV(TOV1);
            base += CLOCK_PERIOD;
            count = TCNT1;
        }
        now = base + count;
    }
    return now;
}

void clock_moved(uint16_t from, uint16_t to)
{
    base += (uint32_t)from - to;
}

void clock_watch(uint8_t on)
{
    TIMSK1 = on ? _BV(TOIE1) : 0;
}

// Taken only while the CPU sleeps for a request: during a measurement an
// interrupt here would delay the echo edges' time stamps.
ISR(TIMER1_OVF_vect)
{
    base += CLOCK_PERIOD;
}

ISR(TIMER2_COMPA_vect)
{
    rang = 1;
}

static void start_timer2(uint8_t top, uint8_t prescaler)
{
    TCCR2B = 0;
    OCR2A = top;
    TCNT2 = 0;
    rang = 0;
    TIFR2 = _BV(OCF2A);
    TIMSK2 = _BV(OCIE2A);
    TCCR2B = prescaler;
}

static void stop_timer2(void)
{
    TCCR2B = 0;
    TIMSK2 = 0;
}

void clock_nap(void)
{
    wdt_reset();
    cli();
    start_timer2(99, TIMER2_BY_8); // 100 x 0.5 us
    sleep_enable();
    sei();
    sleep_cpu();
    sleep_disable();
    stop_timer2();
}

uint8_t clock_reached(uint32_t when)
{
    return (int32_t)(when - clock_now()) <= 0;
}

void clock_wait_until(uint32_t when)
{
    while (!clock_reached(when))
        clock_nap();
}

void clock_sleep_until(volatile uint8_t *flags, uint8_t all, uint16_t limit_us)
{
    wdt_reset();
    start_timer2((uint8_t)(limit_us / US_PER_ALARM_COUNT - 1), TIMER2_BY_1024);
    for (;;) {
        cli();
        if ((*flags & all) == all || rang)
            break;
        sleep_enable();
        sei();
        sleep_cpu();
        sleep_disable();
    }
    sei();
    stop_timer2();
}
