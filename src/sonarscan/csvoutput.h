// SPDX-License-Identifier: MIT
#ifndef CSVOUTPUT_H
#define CSVOUTPUT_H

#include "recordingwriter.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QString>

// The recording of one scan, as CSV or as JSON Lines, on standard output or
// in a file, each row flushed as it is taken. A new file is written under its
// own name from the first row. The rows for a file that exists go to a new
// file beside it, which replaces the named file only by finish(): a scan that
// cannot write leaves an earlier file as it was, and a scan killed outright
// leaves its rows in the new one. A pipe or a device is written in place.
class CsvOutput
{
    Q_DECLARE_TR_FUNCTIONS(CsvOutput)

public:
    enum class Format { Csv, JsonLines };

    explicit CsvOutput(Format format = Format::Csv) : format(format) {}
    ~CsvOutput();

    CsvOutput(const CsvOutput &) = delete;
    CsvOutput &operator=(const CsvOutput &) = delete;

    // "-" is standard output.
    bool open(const QString &target);
    // JSON Lines give the scan's settings with the metadata; CSV has no place for them.
    bool writeHeader(const RecordingMetadata &metadata, const QJsonObject &settings = {});
    bool writeRow(const RecordingRow &row);
    // JSON Lines carry shots only after the metadata: nothing is written there.
    bool writeRepliesLine(bool checked);
    // Puts the rows in place under the target's name.
    bool finish();
    // Drops the rows of a file, leaving the target as it was: a file made
    // for them is removed.
    void discard();

    // The last write failed because standard output is a pipe whose reader
    // has gone, as after "| head": the reader has all it wanted.
    bool readerClosed() const;
    // The last write waited on a reader that stopped reading, until a stop
    // signal ended the wait.
    bool cancelled() const;
    // "<name>: <reason>" for the last failure.
    QString errorString() const { return error; }

private:
    bool openDirect();
    bool openNew();
    bool fail(const QString &name, const QString &reason);
    void closeFile();

    Format format;
    QString target;
    QString partName;     // the new file beside the target; empty for standard output
    bool direct = false;  // a pipe or a device, written in place
    bool created = false; // a new file, made by open() under the target's name
    RecordingWriter writer;
    Calibration unit; // the header's, for the JSON rows' millimetres
    QString error;
};

#endif // CSVOUTPUT_H
