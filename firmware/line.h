// SPDX-License-Identifier: MIT
// The serial line: 57600 baud, 8 data bits, no parity, 1 stop bit. Requests
// are picked out of the bytes as they arrive: bytes before a start byte are
// skipped, and a request left unfinished by an idle gap is dropped, so that a
// leftover fragment never swallows the next request.
#ifndef LINE_H
#define LINE_H

#include <stdint.h>

#define LINE_BAUD 57600
// Up to LINE_QUEUE - 1 whole requests wait for the main line; one more is
// dropped.
#define LINE_QUEUE 8
// An idle gap of more than this, three byte times, ends a partial request.
#define LINE_GAP_US 520u

void line_init(void);
// Takes the oldest whole request into `request` (REQUEST_SIZE bytes); 0 when
// there is none.
uint8_t line_take(uint8_t *request);
// Sleeps until a byte arrives or another interrupt wakes the CPU.
void line_sleep(void);
void line_write(const uint8_t *bytes, uint8_t count);

#endif // LINE_H
