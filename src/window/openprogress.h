// SPDX-License-Identifier: MIT
#ifndef OPENPROGRESS_H
#define OPENPROGRESS_H

#include <QCoreApplication>
#include <QProgressDialog>

class QWidget;

// Keeps the window alive through the open of a long recording: between
// pieces of the work the events are served, and an open that takes longer
// than half a second shows a progress dialog. It can be cancelled with
// "Anuluj" while the file is read, before anything in the window changes.
class OpenProgress
{
    Q_DECLARE_TR_FUNCTIONS(OpenProgress)

public:
    explicit OpenProgress(QWidget *window);

    // Between pieces of the file; false once the user has cancelled.
    bool reading(qint64 done, qint64 total);
    // Between pieces of the rows going into the view, which is no longer
    // as it was: past cancelling.
    void drawing(qsizetype done, qsizetype total);

private:
    void serveEvents();

    QProgressDialog dialog;
};

#endif // OPENPROGRESS_H
