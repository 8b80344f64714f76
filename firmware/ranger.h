// SPDX-License-Identifier: MIT
// The two HC-SR04 sensors. A range is the echo pulse's width in Timer1 counts
// of 0.5 us, which is 0.085 mm of distance (sound's round trip at about
// 340 m/s); NO_ECHO stands for no echo within range.
#ifndef RANGER_H
#define RANGER_H

#include <stdint.h>

#define NO_ECHO 20000u
// From one ping of a sensor to its next: the sensor's advised cycle, long
// enough for its own echoes to die away.
#define SENSOR_REST_US 60000ul
// From a ping of one sensor to a ping of the other. Sound takes 23.3 ms to
// go 4 m, a sensor's reach, and back; an echo heard a second time (off the
// target, the sensor head and the target again) travels twice as far, and
// is too weak to hear from beyond half that reach. So by then nothing of the
// first ping is left for the other sensor to take for its own echo.
#define CROSS_REST_US 23500ul

void ranger_init(void);
// Pings the left sensor, then the right one, each as soon as the rests allow.
// The order never changes: a sensor pinged last in one measurement and first
// in the next would wait its own rest twice over.
void ranger_measure(uint16_t *left, uint16_t *right);

#endif // RANGER_H
