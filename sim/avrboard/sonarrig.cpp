// SPDX-License-Identifier: MIT
#include "sonarrig.h"

#include "avrchip.h"
#include "protocol.h"

#include <avr_ioport.h>
#include <sim_avr.h>
#include <sim_cycle_timers.h>
#include <sim_io.h>
#include <sim_irq.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int ServoPin = 1;           // PB1, D9
constexpr int TriggerPins[] = {2, 4}; // PD2, PD4
constexpr int EchoPins[] = {3, 5};    // PD3, PD5

avr_irq_t *pin(AvrChip &chip, char port, int index)
{
    return avr_io_getirq(chip.avr(), AVR_IOCTL_IOPORT_GETIRQ(port), index);
}

} // namespace

SonarRig::SonarRig(AvrChip &chip, const Scene &scene) : chip(chip), scene(scene)
{
    for (int i = 0; i < 2; ++i) {
        sensors[i].rig = this;
        sensors[i].left = i == 0;
    }
}

void SonarRig::attach()
{
    if (!hooked) {
        avr_irq_register_notify(pin(chip, 'B', ServoPin), servoPin, this);
        for (int i = 0; i < 2; ++i) {
            avr_irq_register_notify(pin(chip, 'D', TriggerPins[i]), triggerPin, &sensors[i]);
            sensors[i].echo = pin(chip, 'D', EchoPins[i]);
        }
        hooked = true;
    }
    from = positionAt(chip.cycle());
    target = from;
    since = chip.cycle();
    for (Sensor &sensor : sensors) {
        avr_cycle_timer_cancel(chip.avr(), echoRises, &sensor);
        avr_cycle_timer_cancel(chip.avr(), echoFalls, &sensor);
        sensor.busy = false;
        avr_raise_irq(sensor.echo, 0);
    }
}

double SonarRig::positionAt(std::uint64_t cycle) const
{
    const double ms = double(cycle - since) / AvrChip::cycles(1000);
    const double travel = std::min(std::abs(target - from), ms * DegreesPerMs);
    return target >= from ? from + travel : from - travel;
}

int SonarRig::servoAngle() const
{
    return int(std::lround(positionAt(chip.cycle())));
}

// A servo reads the width of each pulse and heads for its angle as the
// pulse ends; a width outside 1 to 2 ms holds it at the nearer end, and one
// far outside is a glitch it ignores.
void SonarRig::servoPin(avr_irq_t *, std::uint32_t value, void *param)
{
    auto *self = static_cast<SonarRig *>(param);
    const std::uint64_t now = self->chip.cycle();
    if (value) {
        self->pulseRose = now;
        return;
    }
    const double us = double(now - self->pulseRose) / AvrChip::cycles(1);
    if (us < GlitchBelowUs || us > GlitchAboveUs)
        return;
    const double angle = std::clamp((us - 1000) * 180 / 1000, 0.0, 180.0);
    self->from = self->positionAt(now);
    self->since = now;
    self->target = angle;
}

void SonarRig::triggerPin(avr_irq_t *, std::uint32_t value, void *param)
{
    auto *sensor = static_cast<Sensor *>(param);
    const std::uint64_t now = sensor->rig->chip.cycle();
    if (value) {
        sensor->triggerRose = now;
        return;
    }
    if (sensor->busy || now - sensor->triggerRose < AvrChip::cycles(TriggerLeastUs))
        return;
    sensor->rig->ping(*sensor);
}

void SonarRig::ping(Sensor &sensor)
{
    const auto [left, right] = scene.ranges(servoAngle());
    const int range = sensor.left ? left : right;
    // Even a target touching the sensor gives an edge the firmware can time.
    sensor.width = range >= RAW_OUT_OF_RANGE ? AvrChip::cycles(NoEchoUs)
                                             : AvrChip::cycles(std::max(range, 1) * UsPerCount);
    sensor.busy = true;
    avr_cycle_timer_register(chip.avr(), AvrChip::cycles(EchoDelayUs), echoRises, &sensor);
}

// Timers fire at the first instruction boundary at or after their cycle: the
// fall is timed from the cycle the rise was due, so that the width is exact.
std::uint64_t SonarRig::echoRises(avr_t *avr, std::uint64_t when, void *param)
{
    auto *sensor = static_cast<Sensor *>(param);
    avr_raise_irq(sensor->echo, 1);
    const std::uint64_t late = avr->cycle - when;
    avr_cycle_timer_register(avr, sensor->width > late ? sensor->width - late : 1, echoFalls,
                             sensor);
    return 0;
}

std::uint64_t SonarRig::echoFalls(avr_t *, std::uint64_t, void *param)
{
    auto *sensor = static_cast<Sensor *>(param);
    avr_raise_irq(sensor->echo, 0);
    sensor->busy = false;
    return 0;
}
