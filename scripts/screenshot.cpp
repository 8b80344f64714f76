// SPDX-License-Identifier: MIT
// Takes the README's pictures, shown on a real X display (run it under
// xvfb-run): the window after one sweep of the demo room, and the same sweep
// opened again and replayed to shot 200 with the replay bar under the view,
// the readout with a ruler, and a guard zone flashing; in the language of the
// locale, as the program would speak. With --screen,
// the window after the sweep filling the whole screen, as a maximised window
// does, and the screen taken as it is shown, by ImageMagick's import.
// With --trails, the window as the sweep ends, its echoes fading over 15 s
// and coloured by their age.
#include "boardemulator.h"
#include "guardzoneactions.h"
#include "mainwindowimpl.h"
#include "recorder.h"
#include "replayplayer.h"
#include "replaytimeline.h"
#include "rysowanie.h"
#include "scene.h"
#include "translations.h"
#include "wholefile.h"

#include <QApplication>
#include <QBuffer>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <cstdio>

namespace {

// Once the last repaint has landed.
bool grab(MainWindowImpl &window, const char *name, int settleMs = 200)
{
    QTest::qWait(settleMs);
    QByteArray png;
    QBuffer buffer(&png);
    QString reason = QStringLiteral("the image cannot be encoded");
    const QString fileName = QString::fromLocal8Bit(name);
    if (!window.grab().save(&buffer, "PNG") || !writeWholeFile(fileName, png, &reason)) {
        std::fprintf(stderr, "sonarshot: %s: %s\n", qPrintable(fileName), qPrintable(reason));
        return false;
    }
    return true;
}

// The whole screen as the X server shows it.
bool grabScreen(const char *name)
{
    QTest::qWait(200);
    QProcess import;
    import.start(QStringLiteral("import"), {"-window", "root", "png:-"});
    const QString fileName = QString::fromLocal8Bit(name);
    QString reason = QStringLiteral("import failed");
    if (!import.waitForFinished(30000) || import.exitCode() != 0 ||
        !writeWholeFile(fileName, import.readAllStandardOutput(), &reason)) {
        std::fprintf(stderr, "sonarshot: %s: %s %s\n", qPrintable(fileName), qPrintable(reason),
                     import.readAllStandardError().constData());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const auto translators = Translations::load();
    for (const auto &translator : translators)
        QCoreApplication::installTranslator(translator.get());
    const bool wholeScreen = argc == 3 && qstrcmp(argv[1], "--screen") == 0;
    const bool trails = argc == 3 && qstrcmp(argv[1], "--trails") == 0;
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: sonarshot WINDOW.png REPLAY.png [READOUT.png [ZONE.png]]\n"
                             "       sonarshot --screen SCREEN.png\n"
                             "       sonarshot --trails TRAILS.png\n");
        return 2;
    }
    BoardEmulator board;
    board.setScene(Scene::defaultRoom());
    QTemporaryDir recordings;
    if (!board.start() || !recordings.isValid()) {
        std::fprintf(stderr, "sonarshot: %s\n", qPrintable(board.errorString()));
        return 1;
    }
    MainWindowImpl window;
    window.setRecordingFolder(recordings.path());
    if (wholeScreen)
        window.setGeometry(window.screen()->availableGeometry());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    window.choosePort(board.portName());
    window.siatka->setChecked(true);
    // The sweep's echoes fading over 15 s, coloured by their age, as it ends.
    if (trails) {
        window.actionPoswiata15s->trigger();
        window.actionKolorWiek->trigger();
    }
    window.pomiar_seria->click();
    while (!window.pomiar_seria->isEnabled())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (wholeScreen)
        return grabScreen(argv[2]) ? 0 : 1;
    if (trails)
        return grab(window, argv[2]) ? 0 : 1;
    if (!grab(window, argv[1]) || !window.openRecording(window.recorder()->lastFile()))
        return 1;
    window.replayPlayer()->timeline()->seek(200);
    if (!grab(window, argv[2]))
        return 1;
    if (argc == 3)
        return 0;
    // The replay's last shot, a ruler across the room's front wall and the
    // cursor over an echo of it.
    window.replayPlayer()->timeline()->seek(window.replayPlayer()->timeline()->count());
    rysowanie *view = window.widget;
    const ViewTransform place = view->viewTransform();
    const auto send = [view](QEvent::Type type, const QPointF &at, Qt::MouseButton button,
                             Qt::MouseButtons held) {
        QMouseEvent event(type, at, view->mapToGlobal(at), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &event);
    };
    const QPointF from = place.mmToPixels(QPointF(-600, 1200));
    const QPointF to = place.mmToPixels(QPointF(500, 1200));
    send(QEvent::MouseButtonPress, from, Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::RightButton);
    send(QEvent::MouseButtonRelease, to, Qt::RightButton, Qt::NoButton);
    const ShotStore &store = view->shots();
    const QPointF echo =
        place.mmToPixels(markerCentreMm(store.echoes().at(store.shownEchoes() / 2)));
    send(QEvent::MouseMove, echo, Qt::NoButton, Qt::NoButton);
    if (!grab(window, argv[3]))
        return 1;
    if (argc == 4)
        return 0;
    // A guard zone around the front-left post, flashing as the sweep comes
    // back over it, the alarm in the log.
    view->clearRuler();
    QEvent away(QEvent::Leave);
    QCoreApplication::sendEvent(view, &away);
    window.actionWyczysc->trigger();
    window.guardZoneActions()->setZone(GuardZone::fromText(QStringLiteral("105:140:450:900")));
    window.pomiar_seria->click();
    const auto alarms = [&window] {
        return window.textEdit->toPlainText().count(QStringLiteral("Alarm: "));
    };
    while (alarms() < 2)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const bool taken = grab(window, argv[4], 0);
    window.pomiar_stop();
    return taken ? 0 : 1;
}
