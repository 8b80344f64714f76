// SPDX-License-Identifier: MIT
#include "recorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Like QDir::mkpath, but says why it failed.
bool makeFolder(const QString &path, QString *reason)
{
    // Absolute and cleaned, so that no "." or ".." is left to create; the leading slash gives an
    // empty first part, skipped below.
    const QStringList parts = QDir::cleanPath(QDir(path).absolutePath()).split(QLatin1Char('/'));
    QString sofar;
    for (const QString &part : parts) {
        if (part.isEmpty())
            continue;
        sofar += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(sofar);
        if (::mkdir(native.constData(), 0777) == 0)
            continue;
        // Kept at once, as stat() may overwrite errno.
        const int code = errno;
        struct stat info;
        // stat() follows links, so a link to a folder counts as the folder.
        if (code == EEXIST && ::stat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode))
            continue;
        const QFileInfo link(sofar);
        if (code == EEXIST && link.isSymLink() && !link.exists())
            *reason =
                QCoreApplication::translate("Recorder", "%1: dowiazanie do %2, ktorego nie ma")
                    .arg(sofar, link.symLinkTarget());
        else
            *reason = QStringLiteral("%1: %2").arg(sofar, code == EEXIST ? qt_error_string(ENOTDIR)
                                                                         : qt_error_string(code));
        return false;
    }
    return true;
}

} // namespace

Recorder::Recorder(QObject *parent)
    : QObject(parent), recordingsFolder(defaultFolder()),
      clock([] { return QDateTime::currentDateTime(); })
{
}

// Nobody is left to hear of a failure at the very end.
Recorder::~Recorder()
{
    blockSignals(true);
    end();
}

QString Recorder::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
           QLatin1String("/sonarpanel");
}

void Recorder::setFolder(const QString &folder)
{
    recordingsFolder = folder;
}

void Recorder::setEnabled(bool on)
{
    if (!on)
        end();
    enabled = on;
}

void Recorder::setClock(Clock wallClock)
{
    clock = std::move(wallClock);
}

void Recorder::setCalibration(const Calibration &calibration)
{
    // Setting the same calibration again must not cut a running recording in two.
    if (calibration == unit)
        return;
    end();
    unit = calibration;
}

void Recorder::recordMeasurement(int angle, int left, int right, bool filter)
{
    // The time 0 is a placeholder; record() puts in its own.
    record(RecordingRow::measurement(0, angle, left, right, filter, unit));
}

void Recorder::recordNoReply(int angle, bool filter)
{
    record(RecordingRow::noReply(0, angle, filter));
}

void Recorder::setMeasurementRepliesChecked(bool checked)
{
    replies = checked ? Replies::Checked : Replies::Unchecked;
    // Only the good news is written at once. That the replies were never checked is known for
    // certain only in end(), which writes it then.
    if (checked && recording && !broken)
        writeRepliesLine();
}

void Recorder::end()
{
    // Needs the file still open, so it comes before closeFile(). If the write fails, giveUp() has
    // closed the file already and the second close does nothing.
    if (recording && !broken && replies == Replies::Unchecked)
        writeRepliesLine();
    closeFile();
    recording = false;
    broken = false;
}

void Recorder::writeRepliesLine()
{
    if (!writer.writeRepliesLine(replies == Replies::Checked))
        giveUp(QStringLiteral("%1: %2").arg(fileName, writer.errorString()));
}

void Recorder::record(RecordingRow row)
{
    // After a failure, shots are dropped here without another report until end() clears the flag.
    if (!enabled || broken)
        return;
    // The first shot is the recording's time 0, however long the file takes.
    const bool first = !recording;
    if (first)
        sinceFirstShot.start();
    row.timeMs = first ? 0 : sinceFirstShot.elapsed();
    // A failed begin() leaves both recording and broken set, so the next shot does not try to
    // create the file again.
    if (first && !begin())
        return;
    if (!writer.writeRow(row))
        giveUp(QStringLiteral("%1: %2").arg(fileName, writer.errorString()));
    else if (fileRemoved())
        giveUp(QCoreApplication::translate("Recorder", "%1: plik usuniety").arg(fileName));
}

// Rows written to a file whose name is gone (its folder deleted, say) still
// succeed, and are lost when it is closed.
bool Recorder::fileRemoved() const
{
    struct stat info;
    // The open descriptor still reaches a deleted file, but its link count is then 0. If fstat()
    // itself fails, the file is not reported as removed.
    return ::fstat(writer.fileDescriptor(), &info) == 0 && info.st_nlink == 0;
}

bool Recorder::begin()
{
    // Set before anything can fail, so that a failure counts as this recording's and is reported
    // once.
    recording = true;
    // Read once, so that the file name and the start time in the header agree.
    const QDateTime start = clock();
    QString reason;
    if (!makeFolder(recordingsFolder, &reason)) {
        giveUp(reason);
        return false;
    }
    if (!createFile(start))
        return false;
    RecordingMetadata metadata;
    metadata.device = deviceName;
    metadata.firmware = firmwareVersion.isEmpty() ? QStringLiteral("unknown") : firmwareVersion;
    metadata.started = RecordingWriter::formatStartTime(start);
    metadata.calibration = unit;
    // The replies may have been checked during an earlier recording or before the first; end()
    // does not forget it, so a new file says so right after its header.
    if (!writer.writeHeader(metadata) ||
        (replies == Replies::Checked && !writer.writeRepliesLine(true))) {
        giveUp(QStringLiteral("%1: %2").arg(fileName, writer.errorString()));
        return false;
    }
    // The header is in the file by now, but the first row is not: record() writes it after this
    // returns.
    emit started(fileName);
    return true;
}

// Exclusive creation: a name already taken, by an earlier recording or
// anything else, is never opened.
bool Recorder::createFile(const QDateTime &start)
{
    const QString stem =
        QDir(recordingsFolder).filePath(start.toString(QStringLiteral("yyyyMMdd-HHmmss")));
    for (int suffix = 1;; ++suffix) {
        const QString name = suffix == 1 ? stem + QLatin1String(".csv")
                                         : QStringLiteral("%1-%2.csv").arg(stem).arg(suffix);
        // O_EXCL makes looking for the name and creating it one step, so two recorders starting in
        // the same second cannot get the same file; the later one moves on to "-2".
        const int fd = ::open(QFile::encodeName(name).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fileName = name;
            writer.setFileDescriptor(fd);
            return true;
        }
        // Only a taken name is worth another try. Any other error would meet the next name too,
        // and 9999 bounds the search.
        if (errno != EEXIST || suffix == 9999) {
            giveUp(QStringLiteral("%1: %2").arg(name, qt_error_string(errno)));
            return false;
        }
    }
}

void Recorder::giveUp(const QString &reason)
{
    // Closed and marked before the signal, so that a slot calling back finds the failure complete.
    // The recording flag stays set until end().
    closeFile();
    broken = true;
    emit failed(reason);
}

void Recorder::closeFile()
{
    if (writer.fileDescriptor() >= 0)
        ::close(writer.fileDescriptor());
    // With -1 a second call closes nothing; the old number might by then belong to another open
    // file.
    writer.setFileDescriptor(-1);
}
