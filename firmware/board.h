// SPDX-License-Identifier: MIT
// The board: an ATmega328P at 16 MHz (Arduino Uno or Nano) with a hobby servo
// and two HC-SR04 ultrasonic sensors. Any harness built to this pin table runs
// the firmware unchanged.
#ifndef BOARD_H
#define BOARD_H

#include <avr/io.h>

// Servo signal on D9: Timer1's OC1A output.
#define SERVO_DDR DDRB
#define SERVO_BIT _BV(PB1)

// Left sensor: trigger D2, echo D3 (INT1). Right sensor: trigger D4, echo D5
// (PCINT21).
#define LEFT_TRIGGER _BV(PD2)
#define LEFT_ECHO _BV(PD3)
#define RIGHT_TRIGGER _BV(PD4)
#define RIGHT_ECHO _BV(PD5)

#define FIRMWARE_MAJOR 1
#define FIRMWARE_MINOR 0

#endif // BOARD_H
