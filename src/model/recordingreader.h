// SPDX-License-Identifier: MIT
#ifndef RECORDINGREADER_H
#define RECORDINGREADER_H

#include "recordingrow.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>

// Reads a whole recording before anything uses it: on any fault nothing but
// the fault is kept, so a caller can leave its state untouched.
class RecordingReader
{
public:
    static constexpr qint64 MaxFileSize = qint64(1) << 30;

    // Told, after each piece of a file, the bytes read so far and the file's
    // size; false stops the reading, as a fault.
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    // False on a fault; errorLine() and errorString() then say where and why.
    // The file is read and parsed a piece at a time, never held whole.
    bool read(const QString &fileName, const Progress &progress = {});
    bool parse(QByteArrayView bytes);

    // The last read was stopped by its progress function.
    bool wasStopped() const { return stopped; }

    const RecordingMetadata &metadata() const { return meta; }
    const QList<RecordingRow> &rows() const { return rowList; }
    // "checked", "unchecked", or empty when the recording does not say.
    QString measurementReplies() const { return replies; }

    // The line of the fault, counting from 1; 0 for a fault of the whole file
    // (too large, unreadable).
    qint64 errorLine() const { return faultLine; }
    QString errorString() const { return fault; }
    // "Blad w pliku <name>, wiersz <n>: <reason>"; without the line for a
    // fault of the whole file.
    QString errorMessage(const QString &name) const;

    // The line number of a last line cut short without its line end, which
    // was skipped; 0 when the file ended cleanly.
    qint64 cutLine() const { return cut; }
    // The log line for a skipped cut line, or empty.
    QString cutNote() const;

private:
    void reset();
    bool fail(qint64 line, const QString &reason);
    bool parseLines(QByteArrayView lines);
    bool finishLines(QByteArrayView rest);
    bool parseAfterHeader(QByteArrayView line);
    bool refuseHeld();
    bool parseRow(QByteArrayView line, qint64 number, RecordingRow *row);

    RecordingMetadata meta;
    QList<RecordingRow> rowList;
    QString replies;
    qint64 faultLine = 0;
    QString fault;
    qint64 cut = 0;
    bool stopped = false;
    // Lines parsed so far, and whether the header was among them.
    qint64 lineNumber = 0;
    bool header = false;
    // The first of the empty lines, or of the '#' lines, since the last row
    // (0: none), and that '#' line.
    qint64 heldEmpty = 0;
    qint64 heldComment = 0;
    QByteArray comment;
};

#endif // RECORDINGREADER_H
