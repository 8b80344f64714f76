// SPDX-License-Identifier: MIT
// This folder is the firmware as an Arduino sketch: the Arduino IDE compiles
// the C files beside this one, the very sources the CMake build compiles, and
// main.c takes the place of setup() and loop(). Open this file in the IDE,
// choose the board (Tools > Board: "Arduino Uno" or "Arduino Nano") and its
// port, and upload. The servo's build options are at the top of servo.h.
