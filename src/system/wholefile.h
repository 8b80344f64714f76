// SPDX-License-Identifier: MIT
#ifndef WHOLEFILE_H
#define WHOLEFILE_H

#include <QByteArray>
#include <QString>

// Every file the programs write whole goes through here. The bytes go to a
// new file beside fileName, unbuffered so that a full disk fails the write
// itself, and the new file replaces fileName only when it is complete and on
// the disk: a failure leaves an earlier file as it was. A pipe or a device of
// that name is written in place, as a rename would put a plain file where it
// was. False with *reason on any failure.
bool writeWholeFile(const QString &fileName, const QByteArray &bytes, QString *reason);

// Whether writeWholeFile could put a file under fileName now: its folder
// takes new files, or it is a pipe or a device that can be written. For a
// program to find out before long work whose result the file is to hold.
bool canWriteWholeFile(const QString &fileName, QString *reason);

#endif // WHOLEFILE_H
