// SPDX-License-Identifier: MIT
#include "openprogress.h"

#include <QAction>
#include <QCoreApplication>
#include <QShortcut>

namespace {

constexpr int Steps = 1000;
// Reading takes most of an open; the rest of the bar is the drawing's.
constexpr int ReadingSteps = 800;

int share(qint64 done, qint64 total, int steps)
{
    return total > 0 ? int(qMin(done, total) * steps / total) : steps;
}

} // namespace

OpenProgress::OpenProgress(QWidget *window, QAction *quitAction)
    : dialog(tr("Otwieranie nagrania..."), tr("Anuluj"), 0, Steps, window)
{
    // The dialog takes the window's input while it shows, and goes before
    // the window closes: the window is then the last one closed.
    auto *quit = new QShortcut(quitAction->shortcut(), &dialog);
    QObject::connect(quit, &QShortcut::activated, &dialog, [this, quitAction] {
        dialog.hide();
        quitAction->trigger();
    });
    QObject::connect(quitAction, &QAction::triggered, &dialog, [this] { quitting = true; });
    dialog.setObjectName(QStringLiteral("openProgress"));
    dialog.setWindowTitle(tr("Otwieranie nagrania"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(500);
    dialog.setValue(0);
}

bool OpenProgress::reading(qint64 done, qint64 total)
{
    dialog.setValue(share(done, total, ReadingSteps));
    serveEvents();
    return !dialog.wasCanceled() && !quitting;
}

bool OpenProgress::drawing(qsizetype done, qsizetype total)
{
    const QString drawingText = tr("Rysowanie nagrania...");
    if (dialog.labelText() != drawingText) {
        dialog.setLabelText(drawingText);
        dialog.setCancelButton(nullptr);
    }
    dialog.setValue(ReadingSteps + share(done, total, Steps - ReadingSteps));
    serveEvents();
    return !quitting;
}

// Until the dialog shows and takes the window's input, the user's input
// waits: a click meanwhile could open another recording into this one.
void OpenProgress::serveEvents()
{
    QCoreApplication::processEvents(dialog.isVisible() ? QEventLoop::AllEvents
                                                       : QEventLoop::ExcludeUserInputEvents);
}
