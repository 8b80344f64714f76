// SPDX-License-Identifier: MIT
// Timer1 counts 0.5 us steps (16 MHz / 8) through the servo's 20 ms period;
// clock_now() extends it to 32 bits. Timer2 wakes the CPU while a wait is
// running, so waits sleep instead of spinning.
#ifndef CLOCK_H
#define CLOCK_H

#include <stdint.h>

// Timer1 counts of one servo period: 20 ms at 0.5 us a count. Long constants,
// so that every product made with them is worked out in 32 bits: an int is
// 16 bits here, and 60 * 2000 would wrap to 54464 without a word.
#define CLOCK_PERIOD 40000ul
#define COUNTS_PER_MS 2000ul
#define COUNTS_PER_US 2ul

void clock_init(void);
// Counts since an arbitrary origin, valid across any wait: the CPU is woken
// at every period's end while it sleeps for a request (clock_watch), and
// polls the overflow itself otherwise.
uint32_t clock_now(void);
// Takes note that Timer1 was moved from `from` to `to` with its clock stopped,
// so that clock_now() runs on without a jump.
void clock_moved(uint16_t from, uint16_t to);
// While on, Timer1's overflow wakes the CPU and is counted by its interrupt.
void clock_watch(uint8_t on);
// Sleeps until the next interrupt, the 50 us wake-up included.
void clock_nap(void);
// Sleeps until all the bits `all` are set in *flags by interrupts, or for at
// most limit_us (64 us steps, up to 16 ms). Nothing else wakes the CPU on the
// way, so that an interrupt stamping an edge is never held up by the main line.
void clock_sleep_until(volatile uint8_t *flags, uint8_t all, uint16_t limit_us);
void clock_wait_until(uint32_t when);
// Whether `when` has come.
uint8_t clock_reached(uint32_t when);

#endif // CLOCK_H
