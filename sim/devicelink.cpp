// SPDX-License-Identifier: MIT
#include "devicelink.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <climits>
#include <unistd.h>

namespace {

// What the link says, as written, relative or not.
QString linkTarget(const QString &link)
{
    // readlink() writes no terminating null, so the size it returns bounds the string; a failure,
    // -1, gives an empty one.
    char target[PATH_MAX];
    const ssize_t size = ::readlink(QFile::encodeName(link).constData(), target, sizeof target);
    return size > 0 ? QFile::decodeName(QByteArray(target, size)) : QString();
}

// A board killed before it could clean up leaves a link to its pseudo-terminal,
// which the kernel has since taken away.
bool isStaleBoardLink(const QString &target)
{
    // A target of /dev/pts/7 counts as stale only while no such entry exists; /dev/ttyUSB0 or a
    // relative path never matches, so such links are kept.
    static const QRegularExpression pseudoTerminal(QStringLiteral("^/dev/pts/\\d+$"));
    return pseudoTerminal.match(target).hasMatch() && !QFileInfo::exists(target);
}

} // namespace

namespace devicelink {

bool make(const QString &link, const QString &device, QString *error)
{
    const QFileInfo existing(link);
    // exists() follows links, so a dangling one falls through to the checks below; a plain file or
    // directory ends here.
    if (existing.exists() && !existing.isSymLink()) {
        *error = QStringLiteral("%1 exists and is not a symbolic link; not replacing it").arg(link);
        return false;
    }
    const QString old = existing.isSymLink() ? linkTarget(link) : QString();
    if (existing.isSymLink() && !isStaleBoardLink(old)) {
        *error = QStringLiteral("%1 is a link to %2, not to a pseudo-terminal that is gone; "
                                "not replacing it")
                     .arg(link, old);
        return false;
    }
    // The old name has to go first, since link() does not replace an existing one.
    if (existing.isSymLink() && !QFile::remove(link)) {
        *error = QStringLiteral("cannot remove the old link %1").arg(link);
        return false;
    }
    QFile target(device);
    if (!target.link(link)) {
        *error = QStringLiteral("cannot create the link %1: %2").arg(link, target.errorString());
        return false;
    }
    return true;
}

void remove(const QString &link, const QString &device)
{
    // A missing link has an empty target, so nothing is removed when the name is already gone.
    if (QFile::symLinkTarget(link) == device)
        QFile::remove(link);
}

} // namespace devicelink
