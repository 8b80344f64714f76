// SPDX-License-Identifier: MIT
#include "uartbridge.h"

#include "avrchip.h"

#include <avr_uart.h>
#include <sim_avr.h>
#include <sim_cycle_timers.h>
#include <sim_io.h>
#include <sim_irq.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <sys/inotify.h>
#include <termios.h>
#include <unistd.h>

namespace {

// ATmega328P UART0 registers, in data space.
constexpr unsigned UCSR0A = 0xC0;
constexpr unsigned UCSR0B = 0xC1;
constexpr unsigned UBRR0L = 0xC4;
constexpr unsigned UBRR0H = 0xC5;
constexpr std::uint8_t U2X0 = 1 << 1;
constexpr std::uint8_t RXEN0 = 1 << 4;

// 8N1: ten bits a byte.
constexpr std::uint64_t ByteCycles = AvrChip::Frequency * 10ull / UartBridge::Baud;

QString systemError(const char *call)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(call),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

UartBridge::~UartBridge()
{
    if (openings >= 0)
        ::close(openings);
    if (slave >= 0)
        ::close(slave);
    if (master >= 0)
        ::close(master);
}

bool UartBridge::open(bool watchOpen, QString *error)
{
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) < 0) {
        *error = systemError("openpty");
        return false;
    }
    // Raw from the start, so that nothing the firmware sends is echoed back
    // before the host has set the line up itself.
    termios settings{};
    if (::tcgetattr(slave, &settings) < 0) {
        *error = systemError("tcgetattr");
        return false;
    }
    ::cfmakeraw(&settings);
    ::cfsetspeed(&settings, B57600);
    if (::tcsetattr(slave, TCSANOW, &settings) < 0 || ::fcntl(master, F_SETFL, O_NONBLOCK) < 0 ||
        ::fcntl(master, F_SETFD, FD_CLOEXEC) < 0 || ::fcntl(slave, F_SETFD, FD_CLOEXEC) < 0) {
        *error = systemError("setting up the pseudo-terminal");
        return false;
    }
    char path[128];
    if (::ptsname_r(master, path, sizeof path) != 0) {
        *error = systemError("ptsname_r");
        return false;
    }
    name = QString::fromLocal8Bit(path);
    // Every opening of the device shows as an event, however quickly it
    // follows a closing.
    if (watchOpen) {
        openings = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (openings < 0 || ::inotify_add_watch(openings, path, IN_OPEN) < 0) {
            *error = systemError("inotify");
            return false;
        }
    }
    return true;
}

void UartBridge::attach()
{
    avr_t *avr = chip.avr();
    std::uint32_t flags = 0;
    // Left set, the UART sleeps the simulator whenever the firmware polls an
    // empty receiver, and simulated time crawls.
    avr_ioctl(avr, AVR_IOCTL_UART_SET_FLAGS('0'), &flags);
    if (!hooked) {
        input = avr_io_getirq(avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_INPUT);
        avr_irq_register_notify(avr_io_getirq(avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUTPUT),
                                output, this);
        avr_irq_register_notify(avr_io_getirq(avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUT_XON),
                                xon, this);
        avr_irq_register_notify(avr_io_getirq(avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUT_XOFF),
                                xoff, this);
        hooked = true;
    }
    accepting = true;
    avr_cycle_timer_cancel(avr, poll, this);
    avr_cycle_timer_register(avr, ByteCycles, poll, this);
}

bool UartBridge::takeOpened()
{
    const bool was = opened;
    opened = false;
    return was;
}

void UartBridge::discardInput()
{
    char bytes[256];
    while (::read(master, bytes, sizeof bytes) > 0) {
    }
}

// simavr resets UCSR0B with TXEN0 already set, so only the receiver tells
// that the firmware has set the line up: it must turn it on to hear requests.
bool UartBridge::lineSet() const
{
    return chip.reg(UCSR0B) & RXEN0;
}

void UartBridge::checkBaud()
{
    if (!baudFault.isEmpty() || !lineSet())
        return;
    const unsigned ubrr = (chip.reg(UBRR0H) & 0x0F) << 8 | chip.reg(UBRR0L);
    const bool doubled = chip.reg(UCSR0A) & U2X0;
    const double baud = double(AvrChip::Frequency) / ((doubled ? 8 : 16) * (ubrr + 1.0));
    const double offBy = baud / Baud - 1;
    if (std::abs(offBy) > BaudTolerance)
        baudFault = QStringLiteral("the firmware runs UART0 at %1 baud (UBRR0 %2, U2X0 %3), "
                                   "%4 % off the line's %5; beyond %6 % a real line garbles "
                                   "bytes")
                        .arg(baud, 0, 'f', 0)
                        .arg(ubrr)
                        .arg(doubled ? "on" : "off")
                        .arg(offBy * 100, 0, 'f', 2)
                        .arg(Baud)
                        .arg(BaudTolerance * 100, 0, 'f', 0);
}

void UartBridge::keepByteTime()
{
    if (!uart) {
        for (avr_io_t *io = chip.avr()->io_port; io; io = io->next) {
            auto *candidate = reinterpret_cast<avr_uart_t *>(io);
            if (std::strcmp(io->kind, "uart") == 0 && candidate->name == '0')
                uart = candidate;
        }
    }
    if (uart && uart->cycles_per_byte != keptCycles) {
        keptCycles = uart->cycles_per_byte * 10 / 11;
        uart->cycles_per_byte = keptCycles;
    }
}

void UartBridge::startProbe()
{
    probeIn = {0x55, 0x00, 0x00, 0xFF};
    probeOut.clear();
    probing = true;
}

double UartBridge::checkByteTime()
{
    probing = false;
    // From the second byte on the firmware waits for the UART each time.
    const double us =
        double(probeOut.back() - probeOut[1]) / (ProbeReplySize - 2) / AvrChip::cycles(1);
    const double lineUs = 1e6 * 10 / Baud;
    const double offBy = us / lineUs - 1;
    if (std::abs(offBy) > BaudTolerance && baudFault.isEmpty())
        baudFault = QStringLiteral("the simulated UART0 sends a byte every %1 us, %2 % off the "
                                   "line's %3 us: the firmware set UBRR0 before U2X0, and the "
                                   "simulator takes the speed from UBRR0L's write")
                        .arg(us, 0, 'f', 1)
                        .arg(offBy * 100, 0, 'f', 1)
                        .arg(lineUs, 0, 'f', 1);
    return us;
}

bool UartBridge::openedSinceLastLook()
{
    if (openings < 0)
        return false;
    alignas(inotify_event) char events[4096];
    bool any = false;
    while (::read(openings, events, sizeof events) > 0)
        any = true;
    return any;
}

// One byte from the host per byte time, while the UART has room for it.
void UartBridge::feed()
{
    // Whatever comes with an opening is lost to the reset that follows, as
    // to a bootloader.
    if (openedSinceLastLook()) {
        opened = true;
        return;
    }
    if (probing) {
        if (!probeIn.empty()) {
            avr_raise_irq(input, probeIn.front());
            probeIn.erase(probeIn.begin());
        }
        return;
    }
    char byte = 0;
    if (accepting && ::read(master, &byte, 1) == 1) {
        log("in", std::uint8_t(byte));
        avr_raise_irq(input, std::uint8_t(byte));
    }
}

std::uint64_t UartBridge::poll(avr_t *, std::uint64_t when, void *param)
{
    auto *self = static_cast<UartBridge *>(param);
    self->checkBaud();
    self->keepByteTime();
    self->feed();
    return when + ByteCycles;
}

void UartBridge::output(avr_irq_t *, std::uint32_t value, void *param)
{
    auto *self = static_cast<UartBridge *>(param);
    if (self->probing) {
        if (self->probeOut.size() < ProbeReplySize)
            self->probeOut.push_back(self->chip.cycle());
        return;
    }
    const char byte = char(value);
    self->log("out", std::uint8_t(value));
    // A host that does not read loses bytes, as on a real line.
    [[maybe_unused]] const ssize_t written = ::write(self->master, &byte, 1);
}

void UartBridge::log(const char *way, std::uint8_t byte) const
{
    if (lineLog) {
        std::fprintf(lineLog, "%.3f %s 0x%02x\n", double(chip.cycle()) / AvrChip::cycles(1000), way,
                     byte);
        std::fflush(lineLog);
    }
}

void UartBridge::xon(avr_irq_t *, std::uint32_t, void *param)
{
    static_cast<UartBridge *>(param)->accepting = true;
}

void UartBridge::xoff(avr_irq_t *, std::uint32_t, void *param)
{
    static_cast<UartBridge *>(param)->accepting = false;
}
