// SPDX-License-Identifier: MIT
// The serial line: 57600 baud, 8 data bits, no parity, 1 stop bit.
#ifndef LINE_H
#define LINE_H

#include <stdint.h>

#define LINE_BAUD 57600

void line_init(void);
// The next received byte; sleeps until one comes.
uint8_t line_read(void);
void line_write(const uint8_t *bytes, uint8_t count);

#endif // LINE_H
