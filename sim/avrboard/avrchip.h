// SPDX-License-Identifier: MIT
#ifndef AVRCHIP_H
#define AVRCHIP_H

#include <QString>

#include <sim_io.h>

#include <chrono>
#include <cstdint>

// An ATmega328P at 16 MHz in simavr, running a firmware image. At real time
// the simulated clock is held to the wall clock while the firmware sleeps;
// fast, sleep is skipped and the simulation runs as fast as it can.
class AvrChip
{
public:
    static constexpr std::uint32_t Frequency = 16000000;

    AvrChip() = default;
    ~AvrChip();
    AvrChip(const AvrChip &) = delete;
    AvrChip &operator=(const AvrChip &) = delete;

    static constexpr std::uint32_t FlashSize = 32 * 1024;
    static constexpr std::chrono::milliseconds SleepLeast{1};

    // A firmware .elf, or the Intel HEX that is flashed.
    bool load(const QString &fileName, QString *error);
    avr_t *avr() const { return chip; }

    void setFast(bool fast) { skipSleep = fast; }
    // One step of the simulation; false once the firmware has stopped or crashed.
    bool step();
    // MCUSR's reset flags.
    static constexpr std::uint8_t PowerOn = 0x01;
    static constexpr std::uint8_t External = 0x02;
    static constexpr std::uint8_t BrownOut = 0x04;

    // Resets the chip, leaving `cause` in MCUSR. Every cycle timer is gone
    // afterwards.
    void reset(std::uint8_t cause);
    // Whether the chip was reset, by reset() or by its watchdog, since the last call.
    bool takeReset();
    // Real time starts afresh from now, after the simulation was held.
    void resync();

    std::uint64_t cycle() const;
    static constexpr std::uint64_t cycles(double microseconds)
    {
        return std::uint64_t(microseconds * (Frequency / 1000000));
    }
    // A data-space byte: an I/O register, as the firmware last left it.
    std::uint8_t reg(unsigned address) const;

private:
    // Registered with the chip's I/O modules only to hear of its resets.
    struct ResetWatch
    {
        avr_io_t io{};
        AvrChip *chip = nullptr;
    };

    bool loadElf(const QString &fileName);
    bool loadHex(const QString &fileName);
    static void sleepFor(avr_t *avr, std::uint64_t howLong);
    static void resetSeen(avr_io_t *io);

    avr_t *chip = nullptr;
    bool skipSleep = false;
    std::chrono::steady_clock::time_point wallOrigin;
    std::uint64_t cycleOrigin = 0;
    ResetWatch resetWatch;
    bool wasReset = false;
};

#endif // AVRCHIP_H
