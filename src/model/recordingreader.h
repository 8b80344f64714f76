// SPDX-License-Identifier: MIT
#ifndef RECORDINGREADER_H
#define RECORDINGREADER_H

#include "recordingrow.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

// Reads a whole recording before anything uses it: on any fault nothing but
// the fault is kept, so a caller can leave its state untouched.
class RecordingReader
{
public:
    static constexpr qint64 MaxFileSize = qint64(1) << 30;

    // False on a fault; errorLine() and errorString() then say where and why.
    bool read(const QString &fileName);
    bool parse(QByteArrayView bytes);

    const RecordingMetadata &metadata() const { return meta; }
    const QList<RecordingRow> &rows() const { return rowList; }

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
    bool fail(qint64 line, const QString &reason);
    bool parseRow(QByteArrayView line, qint64 number, RecordingRow *row);

    RecordingMetadata meta;
    QList<RecordingRow> rowList;
    qint64 faultLine = 0;
    QString fault;
    qint64 cut = 0;
};

#endif // RECORDINGREADER_H
