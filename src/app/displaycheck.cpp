// SPDX-License-Identifier: MIT
#include "displaycheck.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace {

// Holds back Qt's messages while the application object is built. The constructor saves the
// current handler and installs holdMessage, which queues what is not fatal in `held`; the
// destructor puts the old handler back and replays the queue through it in order. Qt calls a plain
// function, so the state is file-wide and serves one DisplayCheck at a time.
struct HeldMessage
{
    QtMsgType type;
    // Copied, since the context's pointers may not outlive the handler call.
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};

QtMessageHandler previousHandler = nullptr;
QList<HeldMessage> held;
QByteArray noDisplay;

void holdMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The toolkit's last word when no platform, the display's above all, could be had.
    if (type == QtFatalMsg && message.contains(QLatin1String("platform plugin"))) {
        std::fprintf(stderr, "sonarpanel: %s\n", noDisplay.constData());
        std::_Exit(DisplayCheck::NoDisplayStatus);
    }
    if (type == QtFatalMsg) {
        // Passed on at once: Qt aborts when the handler returns from a fatal message, so a queued
        // one would never show.
        previousHandler(type, context, message);
        return;
    }
    held.append({type, context.file, context.line, context.function, context.category, message});
}

} // namespace

QString DisplayCheck::noDisplayMessage()
{
    return QCoreApplication::translate(
        "DisplayCheck",
        "brak ekranu, na ktorym mozna otworzyc okno (X11 lub Wayland); sonarscan skanuje bez "
        "ekranu");
}

DisplayCheck::DisplayCheck(const QString &noDisplayMessage)
{
    noDisplay = noDisplayMessage.toLocal8Bit();
    previousHandler = qInstallMessageHandler(holdMessage);
}

DisplayCheck::~DisplayCheck()
{
    qInstallMessageHandler(previousHandler);
    for (const HeldMessage &message : std::as_const(held)) {
        // constData() of a null QByteArray is an empty string, so null is passed on explicitly to
        // stay null.
        const QMessageLogContext context(
            message.file.isNull() ? nullptr : message.file.constData(), message.line,
            message.function.isNull() ? nullptr : message.function.constData(),
            message.category.isNull() ? nullptr : message.category.constData());
        previousHandler(message.type, context, message.text);
    }
    held.clear();
}
