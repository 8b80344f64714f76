// SPDX-License-Identifier: MIT
#ifndef SONARRIG_H
#define SONARRIG_H

#include "scene.h"

#include <cstdint>

class AvrChip;
struct avr_irq_t;

// What the firmware's pins are wired to: a hobby servo on D9 and two HC-SR04
// sensors (left: trigger D2, echo D3; right: trigger D4, echo D5) looking
// into a scene. The servo takes the angle of each pulse of 1 to 2 ms and
// turns toward it at a servo's speed; a sensor answers a trigger of at least
// 10 us with an echo about 250 us later, as wide as its range at the servo's
// angle of the moment, or 38 ms wide for no echo, and ignores triggers until
// it is done.
class SonarRig
{
public:
    static constexpr double DegreesPerMs = 0.6; // 60 degrees in 100 ms
    static constexpr double GlitchBelowUs = 500;
    static constexpr double GlitchAboveUs = 2500;
    static constexpr double TriggerLeastUs = 10;
    static constexpr double EchoDelayUs = 250;
    static constexpr double NoEchoUs = 38000;
    // One raw count is half a microsecond of echo.
    static constexpr double UsPerCount = 0.5;

    SonarRig(AvrChip &chip, const Scene &scene);
    SonarRig(const SonarRig &) = delete;
    SonarRig &operator=(const SonarRig &) = delete;

    // Connects to the chip's pins; again after every reset, which ends any
    // echo under way. The servo stays where it is.
    void attach();

    // The servo's angle now, in whole degrees.
    int servoAngle() const;

private:
    struct Sensor
    {
        SonarRig *rig = nullptr;
        bool left = true;
        avr_irq_t *echo = nullptr;
        std::uint64_t triggerRose = 0;
        bool busy = false;
        std::uint64_t width = 0;
    };

    static void servoPin(avr_irq_t *irq, std::uint32_t value, void *param);
    static void triggerPin(avr_irq_t *irq, std::uint32_t value, void *param);
    static std::uint64_t echoRises(struct avr_t *avr, std::uint64_t when, void *param);
    static std::uint64_t echoFalls(struct avr_t *avr, std::uint64_t when, void *param);
    void ping(Sensor &sensor);
    double positionAt(std::uint64_t cycle) const;

    AvrChip &chip;
    Scene scene;
    Sensor sensors[2];
    bool hooked = false;
    // The servo moves from `from` toward `target`, starting at `since`.
    double from = 90;
    double target = 90;
    std::uint64_t since = 0;
    std::uint64_t pulseRose = 0;
};

#endif // SONARRIG_H
