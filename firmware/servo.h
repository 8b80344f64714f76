// SPDX-License-Identifier: MIT
// The servo on OC1A. Every value below is a build option (-DNAME=VALUE, or the
// value here changed, which every build reads, the Arduino sketch's too):
// find a servo's with "Servo calibration" in the README.
#ifndef SERVO_H
#define SERVO_H

#include <stdint.h>

// The pulse widths for 0 and 180 degrees. 544 to 2400 us is the range most
// hobby servos turn 180 degrees in.
#ifndef SERVO_MIN_US
#define SERVO_MIN_US 544
#endif
#ifndef SERVO_MAX_US
#define SERVO_MAX_US 2400
#endif
// 1 turns the servo the other way: 0 degrees gets the widest pulse.
#ifndef SERVO_REVERSED
#define SERVO_REVERSED 0
#endif
// Added to every pulse, so that 90 degrees looks straight ahead.
#ifndef SERVO_TRIM_US
#define SERVO_TRIM_US 0
#endif
// How fast the servo turns, in degrees a second: an SG90 at 5 V does 60
// degrees in 0.1 s. A metal-gear servo is often half as fast.
#ifndef SERVO_DEG_PER_S
#define SERVO_DEG_PER_S 600
#endif
// After the servo stops, the sensors on its horn ring for a moment.
#ifndef SERVO_RING_US
#define SERVO_RING_US 1500
#endif

#define SERVO_MAX_ANGLE 180
// A move is acknowledged this long after its request at the latest, so that
// the acknowledgement arrives inside the program's reply window of 600 ms.
#define SERVO_ACK_LIMIT_MS 350

void servo_init(uint8_t angle);
// Gives the pulse for `angle` (clamped to 180) in the next servo frame and
// returns when the acknowledgement should start on the line: so that its last
// byte leaves as the servo arrives, or at SERVO_ACK_LIMIT_MS.
void servo_move(uint8_t angle);
// Waits until the servo has arrived and stopped ringing.
void servo_wait(void);
// Leaves out the pulses after the one under way, so that the next move can
// start as soon as it is asked for: a frame then lasts from 20 ms to 40 ms.
void servo_hold(void);
// Gives the pulses again, at the first time a frame of 20 ms allows.
void servo_resume(void);
// While waiting for a request: ends a hold that has lasted 40 ms.
void servo_idle(void);

#endif // SERVO_H
