// SPDX-License-Identifier: MIT
#include "wiretrace.h"

#include <cstdio>

bool WireTrace::open(const QString &name)
{
    std::lock_guard lock(mutex);
    fileName = name == QLatin1String("-") ? QStringLiteral("standard error") : name;
    // Unbuffered: each line reaches the file as it is written.
    bool ok = false;
    if (name == QLatin1String("-")) {
        ok = file.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
    } else {
        file.setFileName(name);
        ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
    }
    error = ok ? QString() : QStringLiteral("%1: %2").arg(name, file.errorString());
    clock.start();
    return ok;
}

QString WireTrace::errorString() const
{
    std::lock_guard lock(mutex);
    return error;
}

void WireTrace::setFailureHandler(std::function<void(const QString &)> handler)
{
    std::lock_guard lock(mutex);
    onFailure = std::move(handler);
}

void WireTrace::opened(const QString &device)
{
    std::lock_guard lock(mutex);
    clock.start();
    put(QStringLiteral("%1 == %2").arg(0, 10).arg(device));
}

void WireTrace::wrote(QByteArrayView bytes, const QString &verdict)
{
    line("->", bytes, verdict);
}

void WireTrace::read(QByteArrayView bytes, const QString &verdict)
{
    line("<-", bytes, verdict);
}

void WireTrace::line(const char *direction, QByteArrayView bytes, const QString &verdict)
{
    std::lock_guard lock(mutex);
    if (!file.isOpen() || failed)
        return;
    QString text = QStringLiteral("%1 %2 %3")
                       .arg(clock.nsecsElapsed() / 1000, 10)
                       .arg(QLatin1String(direction),
                            QString::fromLatin1(bytes.toByteArray().toHex(' ').toUpper()));
    if (!verdict.isEmpty())
        text += QStringLiteral("  | ") + verdict;
    put(text);
}

void WireTrace::put(const QString &text)
{
    const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
    if (failed || file.write(bytes) == bytes.size())
        return;
    failed = true;
    error = QStringLiteral("%1: %2").arg(fileName, file.errorString());
    if (onFailure)
        onFailure(error);
}
