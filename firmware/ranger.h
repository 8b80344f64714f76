// SPDX-License-Identifier: MIT
// The two HC-SR04 sensors. A range is the echo pulse's width in Timer1 counts
// of 0.5 us, which is 0.085 mm of distance (sound's round trip at about
// 340 m/s); NO_ECHO stands for no echo within range.
#ifndef RANGER_H
#define RANGER_H

#include <stdint.h>

#define NO_ECHO 20000u
// Between the end of the left sensor's echo and the right sensor's ping, so
// that the right one does not hear what is left of the left one's sound.
#define PING_GAP_US 5000u

void ranger_init(void);
// Pings the left sensor, then the right one.
void ranger_measure(uint16_t *left, uint16_t *right);

#endif // RANGER_H
