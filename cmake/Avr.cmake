# SPDX-License-Identifier: MIT
# The board firmware (avr-gcc, avr-libc), the same as an Arduino sketch
# (arduino-mk, arduino-core-avr) and its simulator avrboard (libsimavr) are
# built when their tools are found. SONAR_REQUIRE_AVR, on in CI, makes a
# missing tool an error instead of leaving them out.
set(sonar_require_avr_default OFF)
if("$ENV{CI}" STREQUAL "true")
  set(sonar_require_avr_default ON)
endif()
option(SONAR_REQUIRE_AVR "Fail when avr-gcc, arduino-mk or libsimavr is missing"
  ${sonar_require_avr_default})

find_program(AVR_GCC avr-gcc)
find_program(AVR_OBJCOPY avr-objcopy)
find_program(AVR_SIZE avr-size)
find_program(MAKE_PROGRAM NAMES make gmake)
find_file(ARDUINO_MK Arduino.mk PATHS /usr/share/arduino NO_DEFAULT_PATH)
find_file(ARDUINO_CORE Arduino.h PATHS /usr/share/arduino/hardware/arduino/avr/cores/arduino
  NO_DEFAULT_PATH)
find_package(PkgConfig)
if(PkgConfig_FOUND)
  pkg_check_modules(SIMAVR IMPORTED_TARGET simavr)
endif()

set(SONAR_AVR OFF)
if(AVR_GCC AND AVR_OBJCOPY AND AVR_SIZE AND SIMAVR_FOUND)
  set(SONAR_AVR ON)
elseif(SONAR_REQUIRE_AVR)
  message(FATAL_ERROR "The firmware needs avr-gcc, avr-libc and binutils-avr, avrboard needs "
    "libsimavr-dev and libelf-dev (scripts/deps.sh installs them)")
else()
  message(STATUS "avr-gcc or libsimavr not found: the firmware and avrboard are left out")
endif()

set(SONAR_SKETCH OFF)
if(SONAR_AVR AND MAKE_PROGRAM AND ARDUINO_MK AND ARDUINO_CORE)
  set(SONAR_SKETCH ON)
elseif(SONAR_REQUIRE_AVR)
  message(FATAL_ERROR "The firmware's Arduino sketch needs make, arduino-mk and arduino-core-avr "
    "(scripts/deps.sh installs them)")
elseif(SONAR_AVR)
  message(STATUS "arduino-mk or arduino-core-avr not found: the Arduino sketch is left out")
endif()
set(SONAR_FIRMWARE_DIR ${CMAKE_BINARY_DIR}/firmware)
