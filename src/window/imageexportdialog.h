// SPDX-License-Identifier: MIT
#ifndef IMAGEEXPORTDIALOG_H
#define IMAGEEXPORTDIALOG_H

#include <QCoreApplication>
#include <QString>

// The words the view's image export asks for its file with. The program has
// always shown them in English, so they are written in English, in the
// window's context, and their Polish comes from the Polish translation
// (scripts/update-translations.sh).
class ImageExportDialog
{
    Q_DECLARE_TR_FUNCTIONS(MainWindowImpl)

public:
    static QString caption();
    static QString filter();
};

#endif // IMAGEEXPORTDIALOG_H
