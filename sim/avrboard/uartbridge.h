// SPDX-License-Identifier: MIT
#ifndef UARTBRIDGE_H
#define UARTBRIDGE_H

#include <QString>

#include <cstdint>
#include <cstdio>
#include <vector>

struct avr_irq_t;
class AvrChip;

// UART0 of the simulated chip on a pseudo-terminal. Host bytes enter the UART
// one per byte time at 57600 baud, polled by a cycle timer; the firmware's
// bytes leave as it sends them. simavr does not model a baud mismatch, so the
// bridge checks the firmware's UBRR0 and U2X0 against the line's speed
// instead and fails when they are more than 2 % off.
class UartBridge
{
public:
    static constexpr int Baud = 57600;
    static constexpr double BaudTolerance = 0.02;
    static constexpr std::size_t ProbeReplySize = 7;

    explicit UartBridge(AvrChip &chip) : chip(chip) {}
    ~UartBridge();
    UartBridge(const UartBridge &) = delete;
    UartBridge &operator=(const UartBridge &) = delete;

    // The bridge holds the device open itself too, so that the host may close
    // and reopen it freely; with watchOpen it also takes note of every time
    // the host opens it.
    bool open(bool watchOpen, QString *error);
    QString portName() const { return name; }
    // Connects to the chip's UART and starts polling; again after every reset.
    void attach();

    // Whether the host has opened the device since the last call.
    bool takeOpened();
    // Reads and drops what the host sent, as a bootloader ignores it.
    void discardInput();
    // Whether the firmware has turned UART0's receiver on.
    bool lineSet() const;
    // Compares the firmware's UART speed with the line's, once it is set.
    void checkBaud();
    // Sends the firmware a request with a wrong checksum, unseen by the host,
    // and times the bytes of its answer: the byte time the simulated UART
    // really sends at, which simavr fixes when UBRR0L is written.
    void startProbe();
    bool probed() const { return probeOut.size() == ProbeReplySize; }
    // The measured byte time in microseconds; a failure() when it is off.
    double checkByteTime();
    // simavr times a byte as 11 bits whatever the frame; this puts its byte
    // time right, 10 bits for 8N1, within a byte time of each time the
    // firmware sets the speed.
    void keepByteTime();
    // Writes every byte on the line, "in" from the host and "out" from the
    // board, with its simulated time in ms, to `log`.
    void logTo(std::FILE *log) { lineLog = log; }
    // The reason the line cannot work, once the firmware has set its speed wrong.
    QString failure() const { return baudFault; }

private:
    static std::uint64_t poll(struct avr_t *avr, std::uint64_t when, void *param);
    static void output(avr_irq_t *irq, std::uint32_t value, void *param);
    static void xon(avr_irq_t *irq, std::uint32_t value, void *param);
    static void xoff(avr_irq_t *irq, std::uint32_t value, void *param);
    void feed();
    bool openedSinceLastLook();

    AvrChip &chip;
    int master = -1;
    int slave = -1;
    QString name;
    int openings = -1; // inotify, watching the device for openings
    bool opened = false;
    bool accepting = true;
    bool hooked = false;
    avr_irq_t *input = nullptr;
    QString baudFault;
    std::vector<std::uint8_t> probeIn;
    std::vector<std::uint64_t> probeOut; // the cycle of each byte of the answer
    bool probing = false;
    std::FILE *lineLog = nullptr;
    void log(const char *way, std::uint8_t byte) const;
    struct avr_uart_t *uart = nullptr;
    std::uint64_t keptCycles = 0; // the byte time last put right
};

#endif // UARTBRIDGE_H
