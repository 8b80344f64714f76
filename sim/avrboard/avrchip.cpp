// SPDX-License-Identifier: MIT
#include "avrchip.h"

#include <QFile>

#include <sim_avr.h>
#include <sim_elf.h>
#include <sim_hex.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {
constexpr unsigned MCUSR = 0x54;
}

AvrChip::~AvrChip()
{
    if (chip) {
        avr_terminate(chip);
        std::free(chip);
    }
}

// simavr's own messages: only its errors, marked as the simulator's.
static void logMessage(avr_t *, const int level, const char *format, va_list arguments)
{
    if (level != LOG_ERROR)
        return;
    std::fputs("avrboard: simavr: ", stderr);
    std::vfprintf(stderr, format, arguments);
}

// simavr's reader crashes on an ELF file for another machine, so the header
// is checked first: 32-bit, little-endian, machine EM_AVR (83).
static bool isAvrElf(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(20);
    return header.size() == 20 &&
           header.startsWith("\x7F"
                             "ELF\x01\x01") &&
           quint8(header.at(18)) == 83 && header.at(19) == 0;
}

// What elf_read_firmware() allocated; the chip has its own copy by now.
static void releaseFirmware(elf_firmware_t &firmware)
{
    std::free(firmware.flash);
    std::free(firmware.eeprom);
    std::free(firmware.fuse);
    std::free(firmware.lockbits);
    for (std::uint32_t i = 0; i < firmware.symbolcount; ++i)
        std::free(firmware.symbol[i]);
    std::free(firmware.symbol);
    firmware = {};
}

bool AvrChip::load(const QString &fileName, QString *error)
{
    avr_global_logger_set(logMessage);
    if (!QFile::exists(fileName)) {
        *error = QStringLiteral("%1: no such file").arg(fileName);
        return false;
    }
    chip = avr_make_mcu_by_name("atmega328p");
    if (!chip || avr_init(chip) != 0) {
        *error = QStringLiteral("simavr cannot make an atmega328p");
        return false;
    }
    chip->log = LOG_ERROR;
    if (!(isAvrElf(fileName) ? loadElf(fileName) : loadHex(fileName))) {
        *error = QStringLiteral("%1: not an AVR firmware image").arg(fileName);
        return false;
    }
    chip->frequency = Frequency;
    chip->custom.data = this;
    chip->sleep = sleepFor;
    resetWatch.chip = this;
    resetWatch.io.kind = "avrboard";
    resetWatch.io.reset = resetSeen;
    avr_register_io(chip, &resetWatch.io);
    chip->data[MCUSR] = PowerOn;
    resync();
    return true;
}

bool AvrChip::loadElf(const QString &fileName)
{
    elf_firmware_t firmware = {};
    const bool read = elf_read_firmware(QFile::encodeName(fileName).constData(), &firmware) == 0 &&
                      firmware.flashsize > 0;
    if (read)
        avr_load_firmware(chip, &firmware);
    releaseFirmware(firmware);
    return read;
}

// Intel HEX as avrdude flashes it: its chunks below the flash's end.
bool AvrChip::loadHex(const QString &fileName)
{
    QFile file(fileName);
    char first = 0;
    if (!file.open(QIODevice::ReadOnly) || !file.getChar(&first) || first != ':')
        return false;
    ihex_chunk_p chunks = nullptr;
    const int count = read_ihex_chunks(QFile::encodeName(fileName).constData(), &chunks);
    bool loaded = false;
    for (int i = 0; i < count; ++i) {
        if (chunks[i].baseaddr + chunks[i].size > FlashSize)
            continue;
        avr_loadcode(chip, chunks[i].data, chunks[i].size, chunks[i].baseaddr);
        loaded = true;
    }
    if (count > 0)
        free_ihex_chunks(chunks);
    return loaded;
}

bool AvrChip::step()
{
    const int state = avr_run(chip);
    return state != cpu_Done && state != cpu_Crashed;
}

void AvrChip::reset(std::uint8_t cause)
{
    avr_reset(chip);
    chip->data[MCUSR] = cause;
}

void AvrChip::resync()
{
    wallOrigin = std::chrono::steady_clock::now();
    cycleOrigin = chip->cycle;
}

bool AvrChip::takeReset()
{
    const bool was = wasReset;
    wasReset = false;
    return was;
}

void AvrChip::resetSeen(avr_io_t *io)
{
    reinterpret_cast<ResetWatch *>(io)->chip->wasReset = true;
}

std::uint64_t AvrChip::cycle() const
{
    return chip->cycle;
}

std::uint8_t AvrChip::reg(unsigned address) const
{
    return chip->data[address];
}

// simavr calls this while the firmware sleeps, before it moves the clock on by
// howLong cycles: at real time the wall clock is let catch up with the
// simulated one, so that running code, which simulates faster than real time,
// is evened out by the sleeps that follow it.
void AvrChip::sleepFor(avr_t *avr, std::uint64_t howLong)
{
    auto *self = static_cast<AvrChip *>(avr->custom.data);
    if (self->skipSleep)
        return;
    const std::uint64_t simulated = avr->cycle + howLong - self->cycleOrigin;
    const auto due =
        self->wallOrigin + std::chrono::nanoseconds(simulated * 1000 / (Frequency / 1000000));
    // Firmware naps of some microseconds each are run through, up to a
    // millisecond ahead: a thread woken that often falls behind on a busy
    // machine.
    if (due - std::chrono::steady_clock::now() >= SleepLeast)
        std::this_thread::sleep_until(due);
}
