// SPDX-License-Identifier: MIT
// A full disk and a full device, made in a test's own temporary folder: a
// small tmpfs mounted there and filled up, and a node of the kernel's full
// device (character 1,7). Both need root, which the tests have here and in
// CI; with CI=true a test that cannot make them fails, elsewhere it is skipped.
#ifndef FULLSTORAGE_H
#define FULLSTORAGE_H

#include <QDir>
#include <QFile>
#include <QString>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// In a test function: what it needs and could not make.
#define REQUIRE_MADE(made, why)                                                                    \
    do {                                                                                           \
        if (!(made)) {                                                                             \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                               \
                QFAIL(qPrintable(why));                                                            \
            QSKIP(qPrintable(why));                                                                \
        }                                                                                          \
    } while (false)

class FullFileSystem
{
public:
    // An empty tmpfs of `bytes` mounted at folder/disk, for as long as this lives.
    explicit FullFileSystem(const QString &folder, qint64 bytes = 128 * 1024)
        : mountPoint(QDir(folder).filePath(QStringLiteral("disk")))
    {
        const QByteArray native = QFile::encodeName(mountPoint);
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        if (::mkdir(native.constData(), 0755) != 0) {
            error = "mkdir " + mountPoint + ": " + qt_error_string(errno);
            return;
        }
        mounted = ::mount("tmpfs", native.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                          options.constData()) == 0;
        if (!mounted)
            error = "mount -t tmpfs on " + mountPoint + ": " + qt_error_string(errno);
    }

    ~FullFileSystem()
    {
        const QByteArray native = QFile::encodeName(mountPoint);
        // Detached if still busy, so that the folder can go with the test.
        if (mounted && ::umount2(native.constData(), 0) != 0)
            ::umount2(native.constData(), MNT_DETACH);
        ::rmdir(native.constData());
    }

    FullFileSystem(const FullFileSystem &) = delete;
    FullFileSystem &operator=(const FullFileSystem &) = delete;

    bool isMounted() const { return mounted; }
    QString errorString() const { return error; }
    QString path() const { return mountPoint; }
    QString filePath(const QString &name) const { return QDir(mountPoint).filePath(name); }

    // Takes every free block with the file "filler": the next file to be
    // written gets ENOSPC from its first byte.
    bool fill() const
    {
        const int fd = ::open(QFile::encodeName(filePath(QStringLiteral("filler"))).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'f');
        ssize_t written;
        while ((written = ::write(fd, block.constData(), size_t(block.size()))) > 0) {
        }
        const bool full = written < 0 && errno == ENOSPC;
        ::close(fd);
        return full;
    }

private:
    QString mountPoint;
    QString error;
    bool mounted = false;
};

// A node of the full device at path, which takes no write: false with *reason
// when it cannot be made or opened (not root, or a folder mounted nodev).
inline bool makeFullDevice(const QString &path, QString *reason)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mknod(native.constData(), S_IFCHR | 0600, makedev(1, 7)) != 0) {
        *reason = "mknod " + path + ": " + qt_error_string(errno);
        return false;
    }
    const int fd = ::open(native.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        *reason = "open " + path + ": " + qt_error_string(errno);
        ::unlink(native.constData());
        return false;
    }
    ::close(fd);
    return true;
}

#endif // FULLSTORAGE_H
