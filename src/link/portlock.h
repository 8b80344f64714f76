// SPDX-License-Identifier: MIT
#ifndef PORTLOCK_H
#define PORTLOCK_H

#include <QString>

// The lock file that the serial port library takes for a device
// (LCK..ttyUSB0 in the system's lock folder), as seen from outside: who holds
// it, and whether what is there is left over from a program that died.
namespace PortLock {

// Where the lock file of the device lives, or would live; empty when there
// is no lock folder at all.
QString fileFor(const QString &device);
// The process named by the device's lock file, when it is running; 0 otherwise.
qint64 holder(const QString &device);
// Removes what a killed program left: a lock file naming a process that is
// gone, and an empty removal lock of one killed while it cleared a lock. Safe
// beside other programs clearing or taking the same lock, QLockFile's among them.
void clearStale(const QString &device);

} // namespace PortLock

#endif // PORTLOCK_H
