// SPDX-License-Identifier: MIT
#include "csvoutput.h"

#include "fileaccess.h"
#include "recordingjson.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a newly created file gets, and what replacing a file keeps.
mode_t modeFor(const QString &target)
{
    struct stat info;
    if (::stat(QFile::encodeName(target).constData(), &info) == 0)
        return info.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

CsvOutput::~CsvOutput()
{
    closeFile();
}

bool CsvOutput::open(const QString &name)
{
    target = name;
    if (target == QLatin1String("-")) {
        writer.setFileDescriptor(STDOUT_FILENO);
        return true;
    }
    // A link stays a link: the file it names is the one replaced.
    const QFileInfo named(target);
    if (named.isSymLink())
        target = named.exists() ? named.canonicalFilePath() : named.symLinkTarget();
    // Found now rather than by the rename after the whole scan.
    const QFileInfo info(target);
    if (info.isDir())
        return fail(target, qt_error_string(EISDIR));
    if (FileAccess::writesInPlace(target))
        return openDirect();
    if (!info.exists() && !info.isSymLink())
        return openNew();
    // mkostemp fills in the six trailing X.
    QByteArray pattern = QFile::encodeName(target) + '.' + QByteArray(6, 'X');
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(target, qt_error_string(errno));
    partName = QFile::decodeName(pattern);
    writer.setFileDescriptor(fd);
    if (::fchmod(fd, modeFor(target)) != 0) {
        const int code = errno;
        discard();
        return fail(partName, qt_error_string(code));
    }
    return true;
}

// A pipe or a device is written as it is, never replaced by a file; a pipe
// nobody reads fails at once rather than hanging the scan before its first shot.
bool CsvOutput::openDirect()
{
    QString reason;
    const int fd = FileAccess::openInPlace(target, &reason);
    if (fd < 0)
        return fail(target, reason);
    direct = true;
    writer.setFileDescriptor(fd);
    return true;
}

// Nothing to keep: the rows go under the target's own name from the first,
// for whoever follows the file as it grows. One made meanwhile by another
// program is not written over: it is replaced at the end, as any other.
bool CsvOutput::openNew()
{
    const int fd = ::open(QFile::encodeName(target).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST)
        return open(target);
    if (fd < 0)
        return fail(target, qt_error_string(errno));
    created = true;
    writer.setFileDescriptor(fd);
    return true;
}

bool CsvOutput::writeHeader(const RecordingMetadata &metadata, const QJsonObject &settings)
{
    unit = metadata.calibration;
    const bool written = format == Format::Csv
                             ? writer.writeHeader(metadata)
                             : writer.writeLines(RecordingJson::formatMetadata(metadata, settings));
    return written || fail(partName.isEmpty() ? target : partName, writer.errorString());
}

bool CsvOutput::writeRow(const RecordingRow &row)
{
    const bool written = format == Format::Csv
                             ? writer.writeRow(row)
                             : writer.writeLines(RecordingJson::formatRow(row, unit));
    return written || fail(partName.isEmpty() ? target : partName, writer.errorString());
}

bool CsvOutput::readerClosed() const
{
    return target == QLatin1String("-") && writer.errorCode() == EPIPE;
}

bool CsvOutput::cancelled() const
{
    return writer.errorCode() == ECANCELED;
}

bool CsvOutput::writeRepliesLine(bool checked)
{
    if (format == Format::JsonLines)
        return true;
    return writer.writeRepliesLine(checked) ||
           fail(partName.isEmpty() ? target : partName, writer.errorString());
}

bool CsvOutput::finish()
{
    if (created) {
        created = false;
        const int fd = writer.fileDescriptor();
        writer.setFileDescriptor(-1);
        return ::close(fd) == 0 || fail(target, qt_error_string(errno));
    }
    if (partName.isEmpty())
        return true;
    const int fd = writer.fileDescriptor();
    writer.setFileDescriptor(-1);
    // The rows reach the disk before the name does.
    const bool synced = ::fsync(fd) == 0;
    const int syncError = errno;
    if (::close(fd) != 0 || !synced)
        return fail(partName, qt_error_string(synced ? errno : syncError));
    if (::rename(QFile::encodeName(partName).constData(), QFile::encodeName(target).constData()))
        return fail(target, qt_error_string(errno) + tr("; wiersze sa w ") + partName);
    partName.clear();
    return true;
}

void CsvOutput::discard()
{
    closeFile();
    if (!partName.isEmpty())
        QFile::remove(partName);
    partName.clear();
    if (created)
        QFile::remove(target);
    created = false;
}

bool CsvOutput::fail(const QString &name, const QString &reason)
{
    error = QStringLiteral("%1: %2").arg(name, reason);
    return false;
}

void CsvOutput::closeFile()
{
    // Standard output stays open for whoever reads it.
    if ((direct || created || !partName.isEmpty()) && writer.fileDescriptor() >= 0)
        ::close(writer.fileDescriptor());
    writer.setFileDescriptor(-1);
}
