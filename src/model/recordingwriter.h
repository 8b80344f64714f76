// SPDX-License-Identifier: MIT
#ifndef RECORDINGWRITER_H
#define RECORDINGWRITER_H

#include "recordingrow.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Writes a recording to an open file descriptor: the metadata and header in
// one write, then each row in one write(2) of its own, so that nothing waits
// in the program and a crash loses at most the row being written. The text is
// UTF-8 with '\n' line ends and dot decimals whatever the locale.
class RecordingWriter
{
public:
    // fd stays the caller's: the writer never closes it.
    explicit RecordingWriter(int fd = -1) : fd(fd) {}

    void setFileDescriptor(int descriptor) { fd = descriptor; }
    int fileDescriptor() const { return fd; }

    bool writeHeader(const RecordingMetadata &metadata);
    bool writeRow(const RecordingRow &row);
    // Whether the board fills its measurement replies, learnt while rows are written.
    bool writeRepliesLine(bool checked);
    // Lines formatted elsewhere, such as the same rows as JSON, in one write.
    bool writeLines(const QByteArray &lines);
    // Why the last write failed.
    QString errorString() const { return error; }
    // The errno of the last failed write; 0 for a write that wrote nothing.
    int errorCode() const { return code; }

    // The '#' lines and the column header, each ending in '\n'.
    static QByteArray formatHeader(const RecordingMetadata &metadata);
    // One row ending in '\n'. left_mm and right_mm carry three decimals,
    // raw x the calibration's unit (exactly raw x 0.085 by default); x_mm and
    // y_mm are rounded to three.
    static QByteArray formatRow(const RecordingRow &row, const Calibration &calibration = {});
    static QByteArray formatRepliesLine(bool checked);
    // "# started": ISO 8601 with the offset always written out, where Qt writes UTC as "Z".
    static QString formatStartTime(const QDateTime &time);

private:
    bool writeAll(const QByteArray &bytes);

    int fd;
    Calibration unit; // the header's, for the rows' millimetres
    QString error;
    int code = 0;
};

#endif // RECORDINGWRITER_H
