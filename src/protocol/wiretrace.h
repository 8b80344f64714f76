// SPDX-License-Identifier: MIT
#ifndef WIRETRACE_H
#define WIRETRACE_H

#include <QByteArrayView>
#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <mutex>

// A plain-text trace of the serial line for whoever builds a board: one line
// per frame written and per chunk read, each written out as it happens:
//
//      12345 -> 55 0B 00 23  | CMD_INIT, suma dobra
//      13020 <- 55 1B 00 01 00 00 E4  | ST_INIT_OK, suma dobra
//
// The first column is microseconds since the port opened. Safe to use from
// any one thread at a time.
class WireTrace
{
public:
    WireTrace() = default;
    ~WireTrace();
    WireTrace(const WireTrace &) = delete;
    WireTrace &operator=(const WireTrace &) = delete;

    // "-" is standard error; a file is started afresh; a FIFO or a device is
    // written in place, and a FIFO that nobody reads within a second is
    // refused rather than waited for. False with errorString() set when it
    // cannot be opened.
    bool open(const QString &fileName);
    QString errorString() const;
    // Told once, the first time a line cannot be written, the file's name and
    // the system's error (errno; 0 when it wrote nothing and gave none); no
    // line is tried after it. A reader that stopped reading fails a line only
    // once a stop signal is caught, and that is told to nobody: the program
    // is ending.
    void setFailureHandler(std::function<void(const QString &fileName, int error)> handler);

    // Time zero for the lines after it, with a line naming the device.
    void opened(const QString &device);
    void wrote(QByteArrayView bytes, const QString &verdict = QString());
    void read(QByteArrayView bytes, const QString &verdict = QString());
    // A line about the line itself, such as what a network bridge agreed to.
    void note(const QString &text);

private:
    void line(const char *direction, QByteArrayView bytes, const QString &verdict);
    void put(const QString &text);

    void closeFile();

    mutable std::mutex mutex;
    int fd = -1;
    bool ownFile = false; // fd is closed with the trace; standard error is not
    QElapsedTimer clock;
    QString fileName;
    QString error;
    bool failed = false;
    std::function<void(const QString &, int)> onFailure;
};

#endif // WIRETRACE_H
