// SPDX-License-Identifier: MIT
#include "runtimefolderwarning.h"

#include <QString>
#include <QtGlobal>

namespace {

// Puts a filter in front of the installed Qt message handler, matching the warning by its opening
// words.
QtMessageHandler previousHandler = nullptr;

void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg &&
        message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    previousHandler(type, context, message);
}

} // namespace

void dropRuntimeFolderWarning()
{
    // A second install would return handleMessage itself, which would then call itself without
    // end.
    if (!previousHandler)
        previousHandler = qInstallMessageHandler(handleMessage);
}
