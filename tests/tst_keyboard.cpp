// SPDX-License-Identifier: MIT
#include "linkrig.h"
#include "protocol.h"

#include <QKeySequence>

// Drives the main window through key presses while an emulated board answers on its port. Before
// each test and each data row, init() starts a new board, shows a window, connects the two and
// clears the request log, so what the log holds afterwards comes from the test itself. Tests send
// keys through press() and judge the outcome by the window's state, by counters in replaced file
// dialogs, or by the requests the board received. cleanup() takes the window down before the board
// it talks to.
class TestKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void shownInToolTips_data();
    void shownInToolTips();
    void saveKey();
    void openAndQuitKeys();
    void seriesAndStopKeys();
    void clearKey();
    void spaceOnJeden();

private:
    // Keys go to the window as the window system delivers them: shortcuts
    // first, then the focused widget.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    int servoRequests() const;

    // Members are destroyed in reverse order, so even without cleanup() the window would go before
    // the board.
    std::unique_ptr<BoardEmulator> board;
    std::unique_ptr<MainWindowImpl> window;
};

void TestKeyboard::init()
{
    board = std::make_unique<BoardEmulator>();
    QVERIFY(board->start());
    window = std::make_unique<MainWindowImpl>();
    window->show();
    // Shortcuts are matched against the active window, so a key sent any earlier could get lost.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    rig::choose(*window, *board);
    board->clearRequests();
}

void TestKeyboard::cleanup()
{
    window.reset();
    board.reset();
}

void TestKeyboard::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // windowHandle() is null until the window has been shown, which init() sees to.
    QTest::keyClick(window->windowHandle(), key, modifiers);
}

int TestKeyboard::servoRequests() const
{
    int count = 0;
    // The command is the second byte of a request, so each logged request must be at least two
    // bytes long. The cast keeps a value above 127 from comparing as negative.
    for (const QByteArray &request : board->requests())
        count += quint8(request.at(1)) == CMD_SERVO;
    return count;
}

void TestKeyboard::shownInToolTips_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<QString>("toolTip");

    QTest::newRow("Zapisz") << "actionZapisz_jako" << QKeySequence("Ctrl+S") << "Zapisz (Ctrl+S)";
    QTest::newRow("Stop") << "actionStop" << QKeySequence(Qt::Key_Escape) << "Stop (Esc)";
    QTest::newRow("Wyczysc") << "actionWyczysc" << QKeySequence("Ctrl+L") << "Wyczysc (Ctrl+L)";
    QTest::newRow("Otworz nagranie")
        << "actionOtworzNagranie" << QKeySequence("Ctrl+O") << "Otworz nagranie (Ctrl+O)";
    QTest::newRow("Zakoncz") << "actionZakoncz" << QKeySequence("Ctrl+Q") << "Zakoncz (Ctrl+Q)";
    QTest::newRow("Seria") << "pomiar_seria" << QKeySequence(Qt::Key_F5) << "Seria (F5)";
    // Space presses whichever button has focus; the button carries no shortcut of its own.
    QTest::newRow("Jeden") << "pomiar_jeden" << QKeySequence() << "Jeden (Spacja)";
}

void TestKeyboard::shownInToolTips()
{
    QFETCH(QString, name);
    QFETCH(QKeySequence, shortcut);
    QFETCH(QString, toolTip);

    QObject *target = window->findChild<QObject *>(name);
    QVERIFY(target);
    QCOMPARE(target->property("shortcut").value<QKeySequence>(), shortcut);
    QCOMPARE(target->property("toolTip").toString(), toolTip);
}

void TestKeyboard::saveKey()
{
    int asked = 0;
    window->setSaveFileDialog([&](QWidget *, const QString &, const QString &, const QString &) {
        ++asked;
        // An empty name is what a cancelled file dialog gives back, so the test only counts that
        // the dialog was asked for.
        return QString();
    });
    press(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(asked, 1);
}

void TestKeyboard::openAndQuitKeys()
{
    int asked = 0;
    window->setOpenFileDialog([&](QWidget *, const QString &, const QString &, const QString &) {
        ++asked;
        return QString();
    });
    press(Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(asked, 1);
    press(Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!window->isVisible());
}

void TestKeyboard::seriesAndStopKeys()
{
    press(Qt::Key_F5);
    // Five servo moves show that the series goes on by itself after its first shot.
    QTRY_VERIFY(servoRequests() >= 5);
    QVERIFY(!window->pomiar_seria->isEnabled());

    press(Qt::Key_Escape);
    QVERIFY(window->pomiar_seria->isEnabled());
    QCOMPARE(window->progressBar->value(), 0);
    // The count starts once the last shot's measurement has reached the board,
    // even one whose reply the window gave up on.
    QTRY_COMPARE(board->requests().last(), protocol::request(CMD_MEASURE, 0));
    QVERIFY(!window->shotController()->isSeriesRunning());
    QVERIFY(!window->shotController()->isNextShotDue());
}

void TestKeyboard::clearKey()
{
    window->ograniczenie->setChecked(false);
    window->pomiar_jeden->click();
    // There is no retry here: the point must already be stored when click() returns.
    QCOMPARE(window->widget->storedPoints().size(), 1);
    press(Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(window->widget->storedPoints().size(), 0);
}

void TestKeyboard::spaceOnJeden()
{
    window->pomiar_jeden->setFocus();
    QTRY_VERIFY(window->pomiar_jeden->hasFocus());
    press(Qt::Key_Space);
    // The whole log is compared, which works only because init() emptied it after connecting. The
    // 90 is the dial's starting angle.
    QTRY_COMPARE(board->requests(), QList<QByteArray>({protocol::request(CMD_SERVO, 90),
                                                       protocol::request(CMD_MEASURE, 0)}));
    QVERIFY(window->label_prawy->text().startsWith(QStringLiteral("Prawy: ")));
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
