// SPDX-License-Identifier: MIT
#ifndef DEVICELINK_H
#define DEVICELINK_H

#include <QString>

// A symbolic link standing for an emulated board's pseudo-terminal, so that
// the program can be pointed at a name that stays the same from run to run.
namespace devicelink {

// Makes `link` point to `device`, replacing only a link left behind by an
// earlier run, never a file or a link that may be someone else's.
bool make(const QString &link, const QString &device, QString *error);
// Leaves the link alone if someone has pointed it elsewhere meanwhile.
void remove(const QString &link, const QString &device);

} // namespace devicelink

#endif // DEVICELINK_H
