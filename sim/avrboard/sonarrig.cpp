// SPDX-License-Identifier: MIT
#include "sonarrig.h"

#include "avrchip.h"

#include <avr_ioport.h>
#include <sim_avr.h>
#include <sim_cycle_timers.h>
#include <sim_io.h>
#include <sim_irq.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <utility>

namespace {

constexpr int ServoPin = 1;           // PB1, D9
constexpr int TriggerPins[] = {2, 4}; // PD2, PD4
constexpr int EchoPins[] = {3, 5};    // PD3, PD5
// Data-space addresses, for indexing avr->data: the I/O addresses 0x0A and 0x0B plus 0x20.
constexpr unsigned DDRD = 0x2A;
constexpr unsigned PORTD = 0x2B;
const char *const Names[] = {"left", "right"};

// The IRQ simavr raises when this pin changes level; raising it from here sets an input's level.
avr_irq_t *pin(AvrChip &chip, char port, int index)
{
    return avr_io_getirq(chip.avr(), AVR_IOCTL_IOPORT_GETIRQ(port), index);
}

} // namespace

SonarRig::SonarRig(AvrChip &chip, const Scene &scene, const Servo &servo)
    : chip(chip), scene(scene), servo(servo)
{
    // The callbacks get only a Sensor pointer, so each sensor carries its rig and its own number.
    // These pointers are why a rig cannot be copied.
    for (int i = 0; i < 2; ++i) {
        sensors[i].rig = this;
        sensors[i].index = i;
    }
}

void SonarRig::attach()
{
    // The pin hooks outlast a chip reset and are made once. The rest runs at every call, to put
    // back what a reset cleared.
    if (!hooked) {
        avr_irq_register_notify(pin(chip, 'B', ServoPin), servoPin, this);
        for (int i = 0; i < 2; ++i) {
            avr_irq_register_notify(pin(chip, 'D', TriggerPins[i]), triggerPin, &sensors[i]);
            sensors[i].echo = pin(chip, 'D', EchoPins[i]);
        }
        hooked = true;
    }
    // Worked out before `since` and `target` change, as positionAt() reads both. A servo 50 ms
    // into a turn from 0 to 90 at 0.6 degrees a millisecond stops at 30.
    from = positionAt(chip.cycle());
    target = from;
    since = chip.cycle();
    // Cancelled here too, so that attaching leaves no old timer running whether or not a reset
    // removed it.
    avr_cycle_timer_cancel(chip.avr(), soundArrives, this);
    arrivals.clear();
    for (Sensor &sensor : sensors) {
        avr_cycle_timer_cancel(chip.avr(), echoRises, &sensor);
        avr_cycle_timer_cancel(chip.avr(), deaf, &sensor);
        avr_cycle_timer_cancel(chip.avr(), floats, &sensor);
        sensor.busy = false;
        sensor.listening = false;
        if (sensor.unplugged)
            avr_cycle_timer_register(chip.avr(), AvrChip::cycles(100), floats, &sensor);
        else
            drive(sensor, false);
    }
}

// Reading clears the flag, so one sag causes one reset.
bool SonarRig::takeBrownOut()
{
    const bool was = brownOut;
    brownOut = false;
    return was;
}

// Travel grows with time and stops at the target: from 90 toward 20 at 0.6 degrees a millisecond
// gives 60 after 50 ms and 20 after 200 ms. `cycle` must not be before `since`, as the difference
// is unsigned.
double SonarRig::positionAt(std::uint64_t cycle) const
{
    const double ms = double(cycle - since) / AvrChip::cycles(1000);
    const double travel = std::min(std::abs(target - from), ms * servo.degreesPerMs);
    return target >= from ? from + travel : from - travel;
}

int SonarRig::servoAngle() const
{
    return int(std::lround(positionAt(chip.cycle())));
}

// simavr puts the levels set here back on port D's inputs at every write of
// PORTD, where a pull-up would otherwise win over the sensor's output.
void SonarRig::drive(Sensor &sensor, bool high)
{
    const std::uint8_t bit = 1 << EchoPins[sensor.index];
    // The levels are handed over for the whole port, so both sensors' bits are kept together. With
    // the left echo high and the right low, the mask is 0x28 and the levels 0x08. An unplugged
    // sensor's bit stays out of the mask.
    drivenMask |= bit;
    drivenLevels = high ? drivenLevels | bit : drivenLevels & ~bit;
    avr_ioport_external_t external{};
    external.name = 'D';
    external.mask = drivenMask;
    external.value = drivenLevels;
    avr_ioctl(chip.avr(), AVR_IOCTL_IOPORT_SET_EXTERNAL('D'), &external);
    // The call above sets what later PORTD writes restore; this one changes the pin now.
    avr_raise_irq(sensor.echo, high);
}

void SonarRig::log(const char *format, ...) const
{
    if (!pinLog)
        return;
    std::fprintf(pinLog, "%.3f ", double(chip.cycle()) / AvrChip::cycles(1000));
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(pinLog, format, arguments);
    va_end(arguments);
    std::fputc('\n', pinLog);
    // Flushed line by line, so the log can be followed during a run and is complete up to a crash.
    std::fflush(pinLog);
}

// A servo reads the width of each pulse as it ends, to the half microsecond.
void SonarRig::servoPin(avr_irq_t *, std::uint32_t value, void *param)
{
    auto *self = static_cast<SonarRig *>(param);
    const std::uint64_t now = self->chip.cycle();
    if (value) {
        self->pulseRose = now;
        return;
    }
    // The pin's first level after a reset is no pulse.
    if (self->pulseRose == 0)
        return;
    // Half a microsecond is 8 cycles: a pulse of 24,003 cycles is 3000.4 halves, rounded to 3000,
    // so 1500 us.
    const double us = std::round(double(now - self->pulseRose) / AvrChip::cycles(0.5)) / 2;
    self->servoPulse(us, now);
    // Cleared only after servoPulse(), which still reads the rise to work out the frame time.
    self->pulseRose = 0;
}

// A width outside the pulse range holds the servo at the nearer end, one far
// outside is a glitch it ignores, and one within the deadband of the width it
// heads for does not move it.
void SonarRig::servoPulse(double us, std::uint64_t now)
{
    if (us < GlitchBelowUs || us > GlitchAboveUs)
        return;
    // The time from rise to rise, 320,000 cycles being 20 ms, and 0 for the first pulse. Glitches
    // return above, so a frame is measured from the last pulse that was not one.
    const double frameMs =
        lastPulseRose == 0 ? 0 : double(pulseRose - lastPulseRose) / AvrChip::cycles(1000);
    lastPulseRose = pulseRose;
    log("pulse %.1f us frame %.3f ms", us, frameMs);
    const double clamped = std::clamp(us, servo.minUs, servo.maxUs);
    // Compared with the last width accepted, not the last one seen, so slow drift adds up: after
    // 1500 us, 1505 is ignored and 1510 is taken. A `targetUs` of 0 means no pulse has been
    // accepted yet.
    if (targetUs > 0 && std::abs(clamped - targetUs) < DeadbandUs)
        return;
    // With the default range, 1472 us gives (1472 - 544) * 180 / 1856 = 90 degrees.
    const double angle = (clamped - servo.minUs) * 180 / (servo.maxUs - servo.minUs);
    const bool moved = std::abs(angle - target) >= 0.5;
    targetUs = clamped;
    // The current position has to be taken before `since` and `target` are replaced, so a new
    // pulse in mid-turn continues from where the servo is.
    from = positionAt(now);
    since = now;
    target = angle;
    // Only real moves are counted, and the count starts at 1, so a `brownOutMove` of 0 never
    // matches.
    if (moved && ++moves == brownOutMove) {
        log("brown-out at move %d", moves);
        brownOut = true;
    }
}

void SonarRig::triggerPin(avr_irq_t *, std::uint32_t value, void *param)
{
    auto *sensor = static_cast<Sensor *>(param);
    const std::uint64_t now = sensor->rig->chip.cycle();
    if (value) {
        sensor->triggerRose = now;
        return;
    }
    // The rise is used up whatever follows, so a refused trigger leaves nothing for the next fall.
    // The least width, 10 us, is 160 cycles.
    const std::uint64_t rose = std::exchange(sensor->triggerRose, 0);
    if (rose == 0 || sensor->busy || sensor->unplugged ||
        now - rose < AvrChip::cycles(TriggerLeastUs))
        return;
    sensor->rig->ping(*sensor);
}

void SonarRig::ping(Sensor &sensor)
{
    // Set from the trigger, not from the echo's rise, so a second trigger within the 250 us before
    // the burst is ignored too.
    sensor.busy = true;
    log("ping %s at %.1f deg", Names[sensor.index], positionAt(chip.cycle()));
    avr_cycle_timer_register(chip.avr(), AvrChip::cycles(EchoDelayUs), echoRises, &sensor);
}

// The burst goes out as the echo pin rises; what it meets comes back once at
// the sensor's range and once more at twice the range.
std::uint64_t SonarRig::echoRises(avr_t *avr, std::uint64_t when, void *param)
{
    auto *sensor = static_cast<Sensor *>(param);
    SonarRig *rig = sensor->rig;
    rig->drive(*sensor, true);
    sensor->listening = true;
    sensor->listenSince = when;
    // The fallback that ends the echo after 38 ms, or 608,000 cycles. It is the only end when no
    // reflector is in range and no sound from the other sensor arrives.
    avr_cycle_timer_register(avr, AvrChip::cycles(NoEchoUs), deaf, sensor);
    const auto [left, right] = rig->scene.echoes(rig->servoAngle(), ReachMm, -1);
    const int range = sensor->index == 0 ? left : right;
    if (range >= 0) {
        // Even a target touching the sensor gives an edge the firmware can time.
        const std::uint64_t width = AvrChip::cycles(std::max(range, 1) * UsPerCount);
        // A range of 2000 counts is 1000 us, so the sound arrives 16,000 cycles after the rise,
        // and its second return after 32,000.
        rig->arrivals.push_back({when + width, sensor->index});
        if (range * Scene::MillimetresPerCount <= ReachMm / 2)
            rig->arrivals.push_back({when + 2 * width, sensor->index});
        rig->scheduleArrival();
    }
    return 0;
}

std::uint64_t SonarRig::deaf(avr_t *avr, std::uint64_t, void *param)
{
    auto *sensor = static_cast<Sensor *>(param);
    if (sensor->listening)
        sensor->rig->endEcho(*sensor, avr->cycle, "nothing");
    return 0;
}

// One timer serves all arrivals, set for the earliest. It is set anew whenever the list changes,
// since a new sound may come before the one waited for.
void SonarRig::scheduleArrival()
{
    avr_cycle_timer_cancel(chip.avr(), soundArrives, this);
    if (arrivals.empty())
        return;
    const auto first =
        std::min_element(arrivals.begin(), arrivals.end(),
                         [](const Arrival &a, const Arrival &b) { return a.cycle < b.cycle; });
    const std::uint64_t now = chip.cycle();
    // The timer takes a delay, not a time; an arrival already due gets the shortest one, a single
    // cycle.
    avr_cycle_timer_register(chip.avr(), first->cycle > now ? first->cycle - now : 1, soundArrives,
                             this);
}

std::uint64_t SonarRig::soundArrives(avr_t *avr, std::uint64_t, void *param)
{
    auto *self = static_cast<SonarRig *>(param);
    std::vector<Arrival> due;
    // Arrivals still to come are moved to the front and stay in the list; the due ones form the
    // tail, which is cut off.
    const auto later = std::partition(self->arrivals.begin(), self->arrivals.end(),
                                      [&](const Arrival &a) { return a.cycle > avr->cycle; });
    due.assign(later, self->arrivals.end());
    self->arrivals.erase(later, self->arrivals.end());
    // Order decides the result: the first sound ends a sensor's listening, so a later one handled
    // first would give too long an echo.
    std::sort(due.begin(), due.end(),
              [](const Arrival &a, const Arrival &b) { return a.cycle < b.cycle; });
    for (const Arrival &arrival : due)
        self->hear(arrival.cycle, arrival.from);
    self->scheduleArrival();
    return 0;
}

void SonarRig::hear(std::uint64_t cycle, int from)
{
    for (Sensor &sensor : sensors) {
        // Each sound is offered to both sensors. One that arrives no later than the sensor began
        // to listen is not heard.
        if (sensor.listening && sensor.listenSince < cycle)
            endEcho(sensor, cycle, from == sensor.index ? "its own echo" : "the other's echo");
    }
}

void SonarRig::endEcho(Sensor &sensor, std::uint64_t cycle, const char *heard)
{
    drive(sensor, false);
    // Left running, this timer could cut short the echo of a later ping.
    avr_cycle_timer_cancel(chip.avr(), deaf, &sensor);
    sensor.listening = false;
    sensor.busy = false;
    // Measured to the arrival's own cycle, which may lie slightly before the moment the timer ran.
    log("echo %s %.1f us, %s", Names[sensor.index],
        double(cycle - sensor.listenSince) / AvrChip::cycles(1), heard);
}

// An unplugged echo input: the pull-up holds it high; without it, it floats.
std::uint64_t SonarRig::floats(avr_t *avr, std::uint64_t when, void *param)
{
    auto *sensor = static_cast<Sensor *>(param);
    SonarRig *rig = sensor->rig;
    const std::uint8_t bit = 1 << EchoPins[sensor->index];
    // On an AVR, a pin with its DDR bit clear is an input, and its PORT bit then turns the pull-up
    // on.
    const bool pulledUp = !(avr->data[DDRD] & bit) && (avr->data[PORTD] & bit);
    avr_raise_irq(sensor->echo, pulledUp ? 1 : rig->noise() & 1);
    std::uniform_int_distribution<int> us(20, 2000);
    // A returned cycle makes simavr call again at that time, so this goes on, 20 to 2000 us apart,
    // until attach() cancels it. The other timers return 0 and run once.
    return when + AvrChip::cycles(us(rig->noise));
}
