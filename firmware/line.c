// SPDX-License-Identifier: MIT
#include "line.h"

#include "board.h"
#include "frames.h"

#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/sleep.h>
#include <avr/wdt.h>

#define BAUD LINE_BAUD
#ifdef LINE_WITHOUT_U2X
// A deliberately wrong build for the simulator's baud check: without double
// speed 16 MHz gets no closer than +2.1 %.
#define UBRR_VALUE ((F_CPU + 8UL * BAUD) / (16UL * BAUD) - 1UL)
#define USE_2X 0
#else
#include <util/setbaud.h>
#endif

// Timer0 runs free at 4 us a count and is cleared by every byte, so that its
// count, or its overflow after 1.024 ms, is the quiet time before a byte.
#define TIMER0_BY_64 (_BV(CS01) | _BV(CS00))
#define GAP_COUNTS (LINE_GAP_US / 4u)

// A power of two, so that the indices wrap by masking.
#define QUEUE_MASK (LINE_QUEUE - 1)
#if LINE_QUEUE & QUEUE_MASK
#error LINE_QUEUE must be a power of two
#endif

static volatile uint8_t queue[LINE_QUEUE][REQUEST_SIZE];
static volatile uint8_t head;
static volatile uint8_t tail;
static uint8_t partial[REQUEST_SIZE];
static uint8_t filled;

static uint8_t quiet_before(void)
{
    uint8_t counts = TCNT0;
    TCNT0 = 0;
    if (TIFR0 & _BV(TOV0)) {
        TIFR0 = _BV(TOV0);
        counts = 0xFF;
    }
    return counts > GAP_COUNTS;
}

ISR(USART_RX_vect)
{
    const uint8_t byte = UDR0;
    if (quiet_before())
        filled = 0;
    if (filled == 0 && byte != FRAME_START)
        return;
    partial[filled++] = byte;
    if (filled < REQUEST_SIZE)
        return;
    filled = 0;
    const uint8_t next = (head + 1) & QUEUE_MASK;
    // A full queue drops the request; the program's retries recover.
    if (next == tail)
        return;
    for (uint8_t i = 0; i < REQUEST_SIZE; ++i)
        queue[head][i] = partial[i];
    head = next;
}

void line_init(void)
{
    TCCR0A = 0;
    TCCR0B = TIMER0_BY_64;
    // The frame format and the speed doubler first: simulators fix the
    // line's speed when UBRR0L is written, and silicon does not mind the
    // order.
#ifndef LINE_UBRR_BEFORE_U2X
    UCSR0A = USE_2X ? _BV(U2X0) : 0;
    UCSR0C = _BV(UCSZ01) | _BV(UCSZ00);
#endif
    UBRR0H = UBRR_VALUE >> 8;
    UBRR0L = UBRR_VALUE & 0xFF;
#ifdef LINE_UBRR_BEFORE_U2X
    // A deliberately wrong build for the simulator's byte time check.
    UCSR0A = USE_2X ? _BV(U2X0) : 0;
    UCSR0C = _BV(UCSZ01) | _BV(UCSZ00);
#endif
    UCSR0B = _BV(RXEN0) | _BV(TXEN0) | _BV(RXCIE0);
}

uint8_t line_take(uint8_t *request)
{
    uint8_t taken = 0;
    cli();
    if (head != tail) {
        for (uint8_t i = 0; i < REQUEST_SIZE; ++i)
            request[i] = queue[tail][i];
        tail = (tail + 1) & QUEUE_MASK;
        taken = 1;
    }
    sei();
    return taken;
}

void line_sleep(void)
{
    wdt_reset();
    cli();
    if (head == tail) {
        sleep_enable();
        sei();
        sleep_cpu();
        sleep_disable();
    }
    sei();
}

void line_write(const uint8_t *bytes, uint8_t count)
{
    while (count--) {
        while (!(UCSR0A & _BV(UDRE0))) {
        }
        UDR0 = *bytes++;
    }
}
