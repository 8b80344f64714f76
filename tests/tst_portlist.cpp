// SPDX-License-Identifier: MIT
#include "linkrig.h"
#include "portlist.h"

#include <QAbstractItemView>
#include <QSerialPort>
#include <QSignalSpy>
#include <QWheelEvent>

// Each test gets a fresh board and window from init(). The system's devices are played by
// systemPorts: a test assigns to it, and openList() makes the combo box read it anew, so the
// assignment shows only after the list has been opened.
class TestPortList : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void wheelNeedsFocus();
    void toolTips();
    void missingDevicesDimmed();
    void openingRefreshes_data();
    void openingRefreshes();
    void vanishedCurrentKept();
    void demoLast();

private:
    QStringList entries() const;
    void turnWheel();
    void openList(const QString &how = QStringLiteral("click"));

    std::unique_ptr<BoardEmulator> board;
    std::unique_ptr<MainWindowImpl> window;
    QList<SystemPort> systemPorts;
};

// The list starts with these, in this order; chosen ports and those the system reports follow, and
// the demo entry closes it.
static const QStringList fixedEntries = {"Wybierz port", "/dev/ttyS0",   "/dev/ttyS1",
                                         "/dev/ttyS2",   "/dev/ttyUSB0", "/dev/ttyUSB1"};
static const QString demoEntry = QStringLiteral("demo (symulowana plytka)");

void TestPortList::init()
{
    board = std::make_unique<BoardEmulator>();
    QVERIFY(board->start());
    window = std::make_unique<MainWindowImpl>();
    auto *portList = window->findChild<PortList *>();
    QVERIFY(portList);
    // Cleared because one TestPortList object serves all the tests and would carry over the last
    // one's devices. The lister set next reads the member at each call, in place of the machine's
    // real ports.
    systemPorts.clear();
    portList->setLister([this] { return systemPorts; });
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
}

void TestPortList::cleanup()
{
    window.reset();
    board.reset();
}

QStringList TestPortList::entries() const
{
    QStringList items;
    for (int i = 0; i < window->nrportu->count(); ++i)
        items << window->nrportu->itemText(i);
    return items;
}

void TestPortList::turnWheel()
{
    QWidget *list = window->nrportu;
    const QPointF centre = QRectF(list->rect()).center();
    // An angle of -120 is one wheel notch towards the user, which moves a combo box one entry
    // down.
    QWheelEvent notch(centre, list->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(list, &notch);
}

void TestPortList::openList(const QString &how)
{
    QComboBox *list = window->nrportu;
    // A click on a list still open would close it, so it starts closed. An unknown how opens
    // nothing and fails at the wait.
    list->hidePopup();
    if (how == QLatin1String("click"))
        QTest::mouseClick(list, Qt::LeftButton);
    else if (how == QLatin1String("F4"))
        QTest::keyClick(list, Qt::Key_F4);
    else if (how == QLatin1String("Alt+Down"))
        QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
    else if (how == QLatin1String("Space"))
        QTest::keyClick(list, Qt::Key_Space);
    QTRY_VERIFY(list->view()->isVisible());
    list->hidePopup();
}

// The wheel over the list must not switch devices unless the list was chosen
// first; a wheel that gave it focus on the way would defeat that.
void TestPortList::wheelNeedsFocus()
{
    BoardEmulator other;
    QVERIFY(other.start());
    rig::choose(*window, *board);
    window->choosePort(other.portName());
    // The second choice of the board makes it current again with the other port just below, so a
    // single notch down is enough to switch.
    rig::choose(*window, *board);
    QCOMPARE(entries().mid(entries().indexOf(board->portName())),
             QStringList({board->portName(), other.portName(), demoEntry}));
    // WheelFocus is several bits, shared in part with StrongFocus, so the masked value is compared
    // with the whole and not with zero.
    QCOMPARE_NE(window->nrportu->focusPolicy() & Qt::WheelFocus, Qt::WheelFocus);
    // Choosing a port writes its name to the log, as the end of this test shows, so an unchanged
    // log means that no port was chosen.
    const QString log = window->textEdit->toPlainText();

    window->pomiar_jeden->setFocus();
    QTRY_VERIFY(window->pomiar_jeden->hasFocus());
    turnWheel();
    QCOMPARE(window->nrportu->currentText(), board->portName());
    QCOMPARE(window->textEdit->toPlainText(), log);

    window->nrportu->setFocus();
    QTRY_VERIFY(window->nrportu->hasFocus());
    turnWheel();
    QCOMPARE(window->nrportu->currentText(), other.portName());
    QVERIFY(rig::logLines(*window).contains(other.portName()));
}

void TestPortList::toolTips()
{
    window->choosePort(board->portName(), QStringLiteral("Symulowana plytka (--demo)"));
    // The second device is also a fixed entry and comes without details, so its tip has to say
    // "brak" in each line and not that the device is missing.
    systemPorts = {{"/dev/ttyACM97", "USB Modem", "Acme", "SN42"}, {"/dev/ttyS1", "", "", ""}};
    openList();

    const auto toolTip = [&](const QString &entry) {
        return window->nrportu->itemData(window->nrportu->findText(entry), Qt::ToolTipRole)
            .toString();
    };
    QCOMPARE(toolTip("/dev/ttyACM97"),
             QStringLiteral("Opis: USB Modem\nProducent: Acme\nNumer seryjny: SN42"));
    QCOMPARE(toolTip("/dev/ttyS1"),
             QStringLiteral("Opis: brak\nProducent: brak\nNumer seryjny: brak"));
    QCOMPARE(toolTip(board->portName()), QStringLiteral("Symulowana plytka (--demo)"));
    QCOMPARE(toolTip("/dev/ttyS0"), QStringLiteral("Brak urzadzenia /dev/ttyS0 w tym komputerze"));
    QCOMPARE(toolTip("Wybierz port"), QString());

    systemPorts.clear();
    openList();
    QCOMPARE(toolTip("/dev/ttyS1"), QStringLiteral("Brak urzadzenia /dev/ttyS1 w tym komputerze"));
    QCOMPARE(toolTip(board->portName()), QStringLiteral("Symulowana plytka (--demo)"));
}

// The list's own devices keep their texts and places; those the system does
// not have look dimmed, and those it has again look as any other.
void TestPortList::missingDevicesDimmed()
{
    const auto dimmed = [this] {
        QStringList names;
        for (int i = 0; i < window->nrportu->count(); ++i) {
            if (window->nrportu->itemData(i, Qt::ForegroundRole).isValid())
                names << window->nrportu->itemText(i);
        }
        return names;
    };
    systemPorts = {{"/dev/ttyS1", "", "", ""}, {"/dev/ttyUSB0", "", "", ""}};
    openList();
    QCOMPARE(entries(), fixedEntries + QStringList(demoEntry));
    QCOMPARE(dimmed(), QStringList({"/dev/ttyS0", "/dev/ttyS2", "/dev/ttyUSB1"}));
    // Item 1 is /dev/ttyS0, one of the missing. The expected colour comes from the list's own
    // palette, so the check holds under any theme.
    const QPalette palette = window->nrportu->palette();
    QCOMPARE(window->nrportu->itemData(1, Qt::ForegroundRole).value<QBrush>().color(),
             palette.color(QPalette::Disabled, QPalette::Text));

    // Present and missing change places: /dev/ttyS0 has to lose its brush, while /dev/ttyS1 and
    // /dev/ttyUSB0 get one.
    systemPorts = {{"/dev/ttyS0", "", "", ""}};
    openList();
    QCOMPARE(dimmed(), QStringList({"/dev/ttyS1", "/dev/ttyS2", "/dev/ttyUSB0", "/dev/ttyUSB1"}));
    QCOMPARE(entries(), fixedEntries + QStringList(demoEntry));
}

void TestPortList::openingRefreshes_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("click") << "click";
    QTest::newRow("F4") << "F4";
    QTest::newRow("Alt+Down") << "Alt+Down";
    QTest::newRow("Space") << "Space";
}

void TestPortList::openingRefreshes()
{
    QFETCH(QString, how);
    rig::choose(*window, *board);
    const QString log = window->textEdit->toPlainText();
    board->clearRequests();
    // Rebuilding the list must not look like a choice, so the index may not be reported as changed
    // by either refresh.
    QSignalSpy choices(window->nrportu, &QComboBox::currentIndexChanged);

    // Whatever the machine had at start is gone now, unless it is a fixed entry.
    systemPorts = {{"/dev/ttyACM97", "", "", ""}};
    openList(how);
    QCOMPARE(entries(),
             fixedEntries + QStringList({board->portName(), "/dev/ttyACM97", demoEntry}));

    // /dev/ttyACM97 has to make way for /dev/ttyACM98, while the board's port stays although the
    // system does not list it, because it is the one in use.
    systemPorts = {{"/dev/ttyACM98", "", "", ""}};
    openList(how);
    QCOMPARE(entries(),
             fixedEntries + QStringList({board->portName(), "/dev/ttyACM98", demoEntry}));

    QCOMPARE(window->nrportu->currentText(), board->portName());
    QCOMPARE(choices.count(), 0);
    QCOMPARE(window->textEdit->toPlainText(), log);
    QVERIFY(window->findChild<QSerialPort *>()->isOpen());
    QCOMPARE(board->requests().size(), 0);
}

// A device in use that the system no longer lists stays chosen, with nothing
// reopened when an entry above it goes.
void TestPortList::vanishedCurrentKept()
{
    // The device to be kept stands second: after six fixed entries it is item 7, and item 6 once
    // /dev/ttyACM97 is gone. The index moves, but currentIndexChanged must stay silent.
    systemPorts = {{"/dev/ttyACM97", "", "", ""}, {"/dev/ttyACM98", "Modem", "", ""}};
    openList();
    window->choosePort("/dev/ttyACM98");
    const QString log = window->textEdit->toPlainText();
    QSignalSpy choices(window->nrportu, &QComboBox::currentIndexChanged);

    systemPorts.clear();
    openList();

    QCOMPARE(entries(), fixedEntries + QStringList({"/dev/ttyACM98", demoEntry}));
    QCOMPARE(window->nrportu->currentText(), QStringLiteral("/dev/ttyACM98"));
    // "Modem" is gone with the device, and the text for a missing device is kept to the fixed
    // entries.
    QCOMPARE(window->nrportu->itemData(window->nrportu->currentIndex(), Qt::ToolTipRole),
             QVariant());
    QCOMPARE(choices.count(), 0);
    QCOMPARE(window->textEdit->toPlainText(), log);
}

// The emulated board's entry stays last whatever comes into the list, and
// choosing it asks for the board instead of opening a device of that name.
void TestPortList::demoLast()
{
    QCOMPARE(entries(), fixedEntries + QStringList(demoEntry));
    rig::choose(*window, *board);
    systemPorts = {{"/dev/ttyACM97", "", "", ""}};
    openList();
    QCOMPARE(entries(),
             fixedEntries + QStringList({board->portName(), "/dev/ttyACM97", demoEntry}));
    const QString log = window->textEdit->toPlainText();
    board->clearRequests();

    QSignalSpy asked(window.get(), &MainWindowImpl::demoChosen);
    // The last item is the demo entry. Choosing it must raise the signal once and leave the log
    // and the board's requests as they were.
    window->nrportu->setCurrentIndex(window->nrportu->count() - 1);
    QCOMPARE(asked.count(), 1);
    QCOMPARE(window->textEdit->toPlainText(), log);
    QCOMPARE(board->requests().size(), 0);
    // A device of the entry's very name is a device.
    window->choosePort(demoEntry);
    QCOMPARE(asked.count(), 1);
    QCOMPARE(entries().last(), demoEntry);
    // Two entries now share one text, and demoChosen has not been raised again, so the demo entry
    // has to be told apart by something other than its text.
    QCOMPARE(entries().count(demoEntry), 2);
}

QTEST_MAIN(TestPortList)
#include "tst_portlist.moc"
