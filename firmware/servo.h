// SPDX-License-Identifier: MIT
// The servo on OC1A: 50 Hz, 1 ms at 0 degrees to 2 ms at 180.
#ifndef SERVO_H
#define SERVO_H

#include <stdint.h>

#define SERVO_MAX_ANGLE 180
// The servo is taken to have settled this long after the pulse for a new
// angle, plus so much for every degree it has to travel.
#define SETTLE_BASE_US 2000u
#define SETTLE_PER_DEGREE_US 2000u

void servo_init(uint8_t angle);
// Starts a servo period with the pulse for `angle` (clamped to 180) as soon
// as the pulse under way, if any, has ended, and returns once that pulse has
// been given and the servo has had its settle time.
void servo_move(uint8_t angle);

#endif // SERVO_H
