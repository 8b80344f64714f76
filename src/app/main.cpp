// SPDX-License-Identifier: MIT
#include "application.h"
#include "runtimefolderwarning.h"

#include <QApplication>

int main(int argc, char **argv)
{
    if (const std::optional<int> status = Application::endBeforeDisplay(argc, argv))
        return *status;
    dropRuntimeFolderWarning();
    QApplication app(argc, argv);
    Application application;
    if (!application.start(QApplication::arguments()))
        return application.exitCode();
    return app.exec();
}
