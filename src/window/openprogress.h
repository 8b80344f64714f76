// SPDX-License-Identifier: MIT
#ifndef OPENPROGRESS_H
#define OPENPROGRESS_H

#include <QCoreApplication>
#include <QProgressDialog>

class QAction;
class QWidget;

// Keeps the window alive through the open of a long recording: between
// pieces of the work the events are served, and an open that takes longer
// than half a second shows a progress dialog. It can be cancelled with
// "Anuluj" while the file is read, before anything in the window changes.
// The window's quit action (Ctrl+Q) reaches it through the dialog too, and
// ends the open wherever it is.
class OpenProgress
{
    Q_DECLARE_TR_FUNCTIONS(OpenProgress)

public:
    OpenProgress(QWidget *window, QAction *quitAction);

    // Between pieces of the file; false once the user has cancelled or quit.
    bool reading(qint64 done, qint64 total);
    // Between pieces of the rows going into the view, which is no longer as
    // it was: past cancelling, but false once the user has quit.
    bool drawing(qsizetype done, qsizetype total);

private:
    void serveEvents();

    QProgressDialog dialog;
    bool quitting = false;
};

#endif // OPENPROGRESS_H
