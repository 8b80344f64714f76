// SPDX-License-Identifier: MIT
#ifndef FILEACCESS_H
#define FILEACCESS_H

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

// Opening the files a user names, whatever they turn out to be: nothing waits
// on a FIFO with no writer (or no reader) or on a terminal, and a file read is
// examined through the descriptor it is read from, so that nothing can be
// swapped in between.
namespace FileAccess {

enum class Refusal {
    None,
    System, // the system's reason is in ReadResult::reason
    Directory,
    NotRegularFile, // a FIFO, a device or a socket
    TooLarge,
};

struct ReadResult
{
    QByteArray bytes;
    Refusal refusal = Refusal::None;
    QString reason; // for Refusal::System
};

// The whole of a regular file of at most maxSize bytes, also when it grows
// while it is read.
ReadResult readRegularFile(const QString &fileName, qint64 maxSize);

// The same file handed over a piece at a time and never kept whole: take()
// gets each piece with the file's size when opened, and returns false to stop
// reading, which is no refusal. The result holds no bytes.
using Pieces = std::function<bool(QByteArrayView piece, qint64 fileSize)>;
ReadResult readRegularFile(const QString &fileName, qint64 maxSize, const Pieces &take);

// True for an existing FIFO, device or socket, links followed: such a target
// is written in place, as a rename would put a plain file where it was.
bool writesInPlace(const QString &fileName);

// Opens a FIFO or a device for writing in place. A FIFO nobody reads fails
// (ENXIO) instead of hanging: at once, or when no reader has come within
// readerWaitMs or a stop signal is caught meanwhile. The descriptor, or -1
// with *reason.
int openInPlace(const QString &fileName, QString *reason, int readerWaitMs = 0);

// Writes all of bytes to fd, through signals and the short writes that a pipe
// or a full disk may give. False with *error set to errno, or to 0 when the
// system took nothing and gave no reason. A pipe, FIFO or terminal whose
// reader has stopped reading is waited for until a stop signal is caught
// (see SignalWatcher): then the write fails with ECANCELED, within 20 ms.
bool writeFully(int fd, QByteArrayView bytes, int *error);

} // namespace FileAccess

#endif // FILEACCESS_H
