// SPDX-License-Identifier: MIT
#include "imageexportdialog.h"

// Supplies the image export's dialog title and file filter, both translatable.
QString ImageExportDialog::caption()
{
    return tr("Save File");
}

QString ImageExportDialog::filter()
{
    return tr("Portable Network Graphics (PNG) (*.png)");
}
