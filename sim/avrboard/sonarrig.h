// SPDX-License-Identifier: MIT
#ifndef SONARRIG_H
#define SONARRIG_H

#include "scene.h"

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

class AvrChip;
struct avr_irq_t;

// What the firmware's pins are wired to: a hobby servo on D9 and two HC-SR04
// sensors (left: trigger D2, echo D3; right: trigger D4, echo D5) looking
// into a scene.
//
// The servo takes the angle of each pulse within its pulse range, ignores a
// change smaller than its deadband, and turns toward the angle at its speed.
//
// A sensor answers a trigger of at least 10 us by sending its burst about
// 250 us later and raising its echo pin while it listens. Its burst comes
// back from the scene's reflector at the sensor's range and, weaker, a second
// time at twice the range, when that is within half the sensor's reach. A
// listening sensor takes the first sound that reaches it for its echo, its
// own or the other sensor's, and lowers its pin; one that hears nothing
// lowers it after 38 ms. It ignores triggers until then.
//
// An unplugged sensor leaves its echo input to the chip: high with the
// pull-up on, else floating, picking up random edges.
class SonarRig
{
public:
    static constexpr double GlitchBelowUs = 400;
    static constexpr double GlitchAboveUs = 2600;
    static constexpr double DeadbandUs = 10;
    static constexpr double TriggerLeastUs = 10;
    static constexpr double EchoDelayUs = 250;
    static constexpr double NoEchoUs = 38000;
    // An HC-SR04 hears a flat surface up to 4 m away.
    static constexpr qreal ReachMm = 4000;
    // One raw count is half a microsecond of echo.
    static constexpr double UsPerCount = 0.5;

    struct Servo
    {
        double minUs = 544;
        double maxUs = 2400;
        double degreesPerMs = 0.6; // 60 degrees in 100 ms
    };

    SonarRig(AvrChip &chip, const Scene &scene, const Servo &servo);
    SonarRig(const SonarRig &) = delete;
    SonarRig &operator=(const SonarRig &) = delete;

    // Sensor 0 is the left one, 1 the right one.
    void unplug(int sensor) { sensors[sensor].unplugged = true; }
    // The servo's Nth move browns the chip out; 0 never.
    void brownOutAt(int move) { brownOutMove = move; }
    // Writes the pulses, pings and echoes with their simulated times to `log`.
    void logTo(std::FILE *log) { pinLog = log; }

    // Connects to the chip's pins; again after every reset, which ends any
    // echo under way. The servo stays where it is.
    void attach();
    // Whether the servo's supply has just sagged enough to reset the chip.
    bool takeBrownOut();

    // The servo's angle now, in whole degrees.
    int servoAngle() const;

private:
    struct Sensor
    {
        SonarRig *rig = nullptr;
        int index = 0;
        avr_irq_t *echo = nullptr;
        std::uint64_t triggerRose = 0;
        bool busy = false;
        bool listening = false;
        std::uint64_t listenSince = 0;
        bool unplugged = false;
    };
    // A sound reaching both sensors.
    struct Arrival
    {
        std::uint64_t cycle = 0;
        int from = 0;
    };

    static void servoPin(avr_irq_t *irq, std::uint32_t value, void *param);
    static void triggerPin(avr_irq_t *irq, std::uint32_t value, void *param);
    static std::uint64_t echoRises(struct avr_t *avr, std::uint64_t when, void *param);
    static std::uint64_t deaf(struct avr_t *avr, std::uint64_t when, void *param);
    static std::uint64_t soundArrives(struct avr_t *avr, std::uint64_t when, void *param);
    static std::uint64_t floats(struct avr_t *avr, std::uint64_t when, void *param);
    void ping(Sensor &sensor);
    void drive(Sensor &sensor, bool high);
    void hear(std::uint64_t cycle, int from);
    void endEcho(Sensor &sensor, std::uint64_t cycle, const char *heard);
    void scheduleArrival();
    void servoPulse(double us, std::uint64_t rose);
    double positionAt(std::uint64_t cycle) const;
    void log(const char *format, ...) const __attribute__((format(printf, 2, 3)));

    AvrChip &chip;
    Scene scene;
    Servo servo;
    Sensor sensors[2];
    std::vector<Arrival> arrivals;
    bool hooked = false;
    // The servo moves from `from` toward `target`, starting at `since`.
    double from = 90;
    double target = 90;
    double targetUs = 0;
    std::uint64_t since = 0;
    std::uint64_t pulseRose = 0;
    std::uint64_t lastPulseRose = 0;
    int moves = 0;
    int brownOutMove = 0;
    bool brownOut = false;
    std::FILE *pinLog = nullptr;
    // The echo inputs the sensors drive, and their levels.
    std::uint8_t drivenMask = 0;
    std::uint8_t drivenLevels = 0;
    std::minstd_rand noise{20261225};
};

#endif // SONARRIG_H
