// SPDX-License-Identifier: MIT
#include "line.h"

#include "board.h"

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

// A power of two, so that the indices wrap by masking.
#define INPUT_SIZE 32
#define INPUT_MASK (INPUT_SIZE - 1)

static volatile uint8_t input[INPUT_SIZE];
static volatile uint8_t head;
static volatile uint8_t tail;

ISR(USART_RX_vect)
{
    const uint8_t byte = UDR0;
    const uint8_t next = (head + 1) & INPUT_MASK;
    // A full buffer drops the byte; the program's retries recover.
    if (next != tail) {
        input[head] = byte;
        head = next;
    }
}

void line_init(void)
{
    UBRR0H = UBRR_VALUE >> 8;
    UBRR0L = UBRR_VALUE & 0xFF;
#if USE_2X
    UCSR0A = _BV(U2X0);
#else
    UCSR0A = 0;
#endif
    UCSR0C = _BV(UCSZ01) | _BV(UCSZ00);
    UCSR0B = _BV(RXEN0) | _BV(TXEN0) | _BV(RXCIE0);
}

uint8_t line_read(void)
{
    // Timer1's overflow wakes the CPU every 20 ms while the line is quiet, so
    // that the watchdog is fed.
    TIFR1 = _BV(TOV1);
    TIMSK1 = _BV(TOIE1);
    for (;;) {
        wdt_reset();
        cli();
        if (head != tail)
            break;
        sleep_enable();
        sei();
        sleep_cpu();
        sleep_disable();
    }
    const uint8_t byte = input[tail];
    tail = (tail + 1) & INPUT_MASK;
    sei();
    TIMSK1 = 0;
    return byte;
}

// Only wakes the CPU while the line is quiet.
ISR(TIMER1_OVF_vect, ISR_NAKED)
{
    reti();
}

void line_write(const uint8_t *bytes, uint8_t count)
{
    while (count--) {
        while (!(UCSR0A & _BV(UDRE0))) {
        }
        UDR0 = *bytes++;
    }
}
