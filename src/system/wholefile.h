// SPDX-License-Identifier: MIT
#ifndef WHOLEFILE_H
#define WHOLEFILE_H

#include <QByteArray>
#include <QString>

// Writes bytes under fileName whole or not at all: through a new file beside
// it, renamed over it when complete, so that a failure leaves an earlier file
// as it was. A pipe or a device of that name is written in place, as a rename
// would put a plain file where it was. False with *reason on any failure.
bool writeWholeFile(const QString &fileName, const QByteArray &bytes, QString *reason);

#endif // WHOLEFILE_H
