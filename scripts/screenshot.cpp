// SPDX-License-Identifier: MIT
// Takes the README's picture: the window after one sweep of the demo room,
// shown on a real X display (run it under xvfb-run).
#include "boardemulator.h"
#include "mainwindowimpl.h"
#include "scene.h"
#include "wholefile.h"

#include <QApplication>
#include <QBuffer>
#include <QTest>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: sonarshot OUTPUT.png\n");
        return 2;
    }
    BoardEmulator board;
    board.setScene(Scene::defaultRoom());
    if (!board.start()) {
        std::fprintf(stderr, "sonarshot: %s\n", qPrintable(board.errorString()));
        return 1;
    }
    MainWindowImpl window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    window.choosePort(board.portName());
    window.siatka->setChecked(true);
    window.pomiar_seria->click();
    while (!window.pomiar_seria->isEnabled())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QTest::qWait(200); // let the last repaint land
    QByteArray png;
    QBuffer buffer(&png);
    QString reason = QStringLiteral("the image cannot be encoded");
    const QString fileName = QString::fromLocal8Bit(argv[1]);
    if (!window.grab().save(&buffer, "PNG") || !writeWholeFile(fileName, png, &reason)) {
        std::fprintf(stderr, "sonarshot: %s: %s\n", qPrintable(fileName), qPrintable(reason));
        return 1;
    }
    return 0;
}
