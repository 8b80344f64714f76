// SPDX-License-Identifier: MIT
#include "application.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Application application;
    if (!application.start(QApplication::arguments()))
        return application.exitCode();
    return app.exec();
}
