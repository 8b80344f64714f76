# SPDX-License-Identifier: MIT
# The board firmware (avr-gcc, avr-libc) and its simulator avrboard (libsimavr)
# are built when their tools are found. SONAR_REQUIRE_AVR, on in CI, makes a
# missing tool an error instead of leaving both out.
set(sonar_require_avr_default OFF)
if("$ENV{CI}" STREQUAL "true")
  set(sonar_require_avr_default ON)
endif()
option(SONAR_REQUIRE_AVR "Fail when avr-gcc or libsimavr is missing" ${sonar_require_avr_default})

find_program(AVR_GCC avr-gcc)
find_program(AVR_OBJCOPY avr-objcopy)
find_program(AVR_SIZE avr-size)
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
set(SONAR_FIRMWARE_DIR ${CMAKE_BINARY_DIR}/firmware)
