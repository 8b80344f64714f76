// SPDX-License-Identifier: MIT
// What the program remembers between runs, and the emulated board in the
// port list, as the program runs them from start to end.
#include "application.h"
#include "calibrationactions.h"
#include "linkrig.h"
#include "recorder.h"
#include "replayplayer.h"
#include "replaytimeline.h"
#include "scene.h"
#include "settingsfolder.h"
#include "shotcontroller.h"
#include "trailactions.h"

#include <QComboBox>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>

#include <QDataStream>
#include <QScreen>
#include <QSettings>

#include <memory>
#include <utility>

namespace {

// Starts the whole program, lets it end, and checks what its window shows when it is started
// again. The path is the same in most tests: a first Application is changed through its window
// inside a block of its own, the block's end destroys it and so stores the settings, and a second
// one is compared with what was set. Tests of odd values write the settings file themselves before
// the run that is to read it. All runs share the one file that settingsFolder names, so it is
// removed before each test.
const SettingsFolder settingsFolder;

// A window geometry as the toolkit saves it (version 3.0), with the frame
// and the normal geometry given.
QByteArray geometry(const QRect &frame, const QRect &normal)
{
    // Fields go out in the order in which QWidget::restoreGeometry reads them, so none can be
    // moved. A QRect takes 16 bytes, so the 8 bytes of header put the frame at bytes 8 to 23 and
    // the normal geometry at 24 to 39. The screen width is the real one because the toolkit can
    // refuse a geometry from a screen of a very different width. The last rectangle is the
    // window's own, here the same as the normal one.
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_0);
    stream << quint32(0x1D9D0CB) << quint16(3) << quint16(0) << frame << normal << qint32(0)
           << quint8(0) << quint8(0) << qint32(QGuiApplication::primaryScreen()->geometry().width())
           << normal;
    return bytes;
}

using Stored = QList<std::pair<QString, QVariant>>;

// The combo box is looked up by its object name, so this stops working if that name changes.
QString speedShown(MainWindowImpl &window)
{
    return window.findChild<QComboBox *>(QStringLiteral("replaySpeed"))->currentText();
}

} // namespace

// Qt Test calls init() and cleanup() around each test function, and for a data-driven one around
// each row, so a row sees nothing of the row before it. A function ending in _data supplies the
// rows of the test it is named after.
class tst_Settings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void nothingStored();
    void remembered();
    void demoEntry();
    void lastDeviceGone();
    void pingsRemembered_data();
    void pingsRemembered();
    void trailsRemembered_data();
    void trailsRemembered();
    void damagedFile_data();
    void damagedFile();

private:
    // Returns null if the program refuses to start, so callers verify the pointer before they use
    // it.
    std::unique_ptr<Application> run(const QStringList &options);

    // New for each test and row; holds recordings and gives paths at which no file exists yet.
    std::unique_ptr<QTemporaryDir> dir;
};

void tst_Settings::init()
{
    // The end of a run stores settings, so without this a test would start with those of the test
    // before.
    QFile::remove(settingsFolder.file());
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

void tst_Settings::cleanup()
{
    // The applications are locals of the test functions and are gone by now, so the directory is
    // deleted after the last use of it.
    dir.reset();
}

// Started, with the start-up's own queued work done.
std::unique_ptr<Application> tst_Settings::run(const QStringList &options)
{
    auto application = std::make_unique<Application>();
    // The first entry stands where the program name would, before the options.
    if (!application->start(QStringList("sonarpanel") + options))
        return nullptr;
    // Without this pass a test that expects no port to be opened could look before the queued work
    // had its chance to open one.
    QCoreApplication::processEvents();
    return application;
}

// With nothing stored the window starts as a new one does, and opens nothing;
// its end stores the settings.
void tst_Settings::nothingStored()
{
    // A window made without an Application; its size is the reference, as no fixed number would
    // suit each platform and font.
    const MainWindowImpl fresh;
    std::unique_ptr<Application> application = run({"--no-record"});
    QVERIFY(application);
    MainWindowImpl &window = *application->window();
    QCOMPARE(window.siatka->isChecked(), false);
    QCOMPARE(window.ograniczenie->isChecked(), true);
    QCOMPARE(window.ograniczenie_serwa->isChecked(), false);
    QCOMPARE(window.obszar->value(), 180);
    // The sector's width keeps its 180 while its check box is off; only the input is disabled.
    QCOMPARE(window.obszar->isEnabled(), false);
    // The view is checked beside the controls: grid off means no diameters, and the difference
    // limit switched on means 2.
    QCOMPARE(window.widget->storedGridDiameters(), QList<int>());
    QCOMPARE(window.widget->currentDifferenceLimit(), 2);
    QCOMPARE(window.widget->currentAreaLimit(), 180);
    QCOMPARE(window.widget->isAreaLimitEnabled(), false);
    QCOMPARE(window.size(), fresh.size());
    QCOMPARE(speedShown(window), QStringLiteral("1x"));
    QCOMPARE(window.nrportu->currentIndex(), 0);
    // Opening a device writes to this log, so an empty text shows that none was opened.
    QCOMPARE(window.textEdit->toPlainText(), QString());
    QVERIFY(!QFile::exists(settingsFolder.file()));
    // Destroying the application is what stores the settings; the checks on either side show that
    // starting alone does not.
    application.reset();
    QVERIFY(QFile::exists(settingsFolder.file()));
}

// The options, the sector's width, the window's size and the width of its
// control column, the replay speed and the device come back in the next run,
// the view and the sweep with them. The device is shown chosen but not opened
// until "Polacz".
void tst_Settings::remembered()
{
    // Declared outside the block so that its terminal still exists, under the same name, when the
    // second run looks for it.
    BoardEmulator board;
    board.setScene(Scene::defaultRoom());
    QVERIFY(board.start());
    {
        std::unique_ptr<Application> first = run({"--no-record", "--port", board.portName()});
        QVERIFY(first);
        MainWindowImpl &window = *first->window();
        QTRY_VERIFY(window.textEdit->toPlainText().contains(QLatin1String("Inicjacja")));
        window.siatka->setChecked(true);
        window.ograniczenie->setChecked(false);
        window.ograniczenie_serwa->setChecked(true);
        window.obszar->setValue(60);
        window.replayPlayer()->timeline()->setSpeed(ReplayTimeline::Times16);
        window.resize(760, 620); // within the test's screen
        // The file is not created, so the list has to come back even for a recording that does not
        // exist.
        window.setRecentRecordings({dir->filePath(QStringLiteral("room.csv"))});
        window.setColumnSplit(120);
    }
    // No --port this time, so the device can only come from the settings.
    std::unique_ptr<Application> second = run({"--no-record"});
    QVERIFY(second);
    MainWindowImpl &window = *second->window();
    QCOMPARE(window.nrportu->currentText(), board.portName());
    QCOMPARE(window.textEdit->toPlainText(), QString());
    window.actionConnect->trigger();
    QTRY_VERIFY(window.textEdit->toPlainText().contains(QLatin1String("Inicjacja")));
    QCOMPARE(window.siatka->isChecked(), true);
    QCOMPARE(window.ograniczenie->isChecked(), false);
    QCOMPARE(window.ograniczenie_serwa->isChecked(), true);
    QCOMPARE(window.obszar->value(), 60);
    QCOMPARE(window.obszar->isEnabled(), true);
    QCOMPARE(window.widget->storedGridDiameters().size(), 11);
    // 0 is how the view holds a difference limit that is switched off; a new window has 2.
    QCOMPARE(window.widget->currentDifferenceLimit(), 0);
    QCOMPARE(window.widget->currentAreaLimit(), 60);
    QCOMPARE(window.widget->isAreaLimitEnabled(), true);
    // Twice the stored width of 60.
    QCOMPARE(window.progressBar->maximum(), 120);
    QCOMPARE(window.size(), QSize(760, 620));
    QCOMPARE(window.columnSplit(), 120);
    QCOMPARE(window.replayPlayer()->timeline()->speed(), ReplayTimeline::Times16);
    QCOMPARE(speedShown(window), QStringLiteral("16x"));
    QCOMPARE(window.recentRecordings(), QStringList(dir->filePath(QStringLiteral("room.csv"))));
}

// The port list's last entry starts the emulated board as --demo does and
// its recordings say so; the next run starts it only when chosen again.
void tst_Settings::demoEntry()
{
    const QString folder = dir->filePath(QStringLiteral("rec"));
    QString terminal;
    {
        // Started without --no-record, because the recording's first line is checked below.
        std::unique_ptr<Application> first = run({"--recordings", folder});
        QVERIFY(first);
        MainWindowImpl &window = *first->window();
        QCOMPARE(window.nrportu->itemText(window.nrportu->count() - 1),
                 QStringLiteral("demo (symulowana plytka)"));
        window.nrportu->setCurrentIndex(window.nrportu->count() - 1);
        QTRY_VERIFY(window.textEdit->toPlainText().contains(QLatin1String("Inicjacja")));
        // Read only after the greeting is in the log: by then the entry shows the terminal's path
        // instead of the demo text.
        terminal = window.nrportu->currentText();
        QVERIFY2(terminal.startsWith(QLatin1String("/dev/pts/")), qPrintable(terminal));
        QCOMPARE(rig::logLines(window).first(), terminal);
        window.pomiar_jeden->click();
        QFile recording(window.recorder()->currentFile());
        QVERIFY(recording.open(QIODevice::ReadOnly));
        QCOMPARE(recording.readLine(), "# device demo (" + terminal.toUtf8() + ")\n");

        // Chosen again, the same board opens again.
        window.nrportu->setCurrentIndex(0);
        // The step to entry 0 comes first because a combo box signals a change only when its index
        // really changes.
        window.nrportu->setCurrentIndex(window.nrportu->count() - 1);
        QCOMPARE(window.nrportu->currentText(), terminal);
    }
    std::unique_ptr<Application> second = run({"--no-record"});
    QVERIFY(second);
    QCOMPARE(second->window()->textEdit->toPlainText(), QString());
    QCOMPARE(second->window()->nrportu->currentIndex(), 0);
}

// A device that has gone since is not tried.
void tst_Settings::lastDeviceGone()
{
    {
        // The inner block destroys the QSettings object, which writes the value out before the
        // program starts.
        QSettings stored(QSettings::NativeFormat, QSettings::UserScope,
                         QStringLiteral("sonarpanel"), QStringLiteral("sonarpanel"));
        stored.setValue(QStringLiteral("port/lastDevice"),
                        dir->filePath(QStringLiteral("ttyGone")));
    }
    std::unique_ptr<Application> application = run({"--no-record"});
    QVERIFY(application);
    QCOMPARE(application->window()->textEdit->toPlainText(), QString());
    QCOMPARE(application->window()->nrportu->currentIndex(), 0);
}

void tst_Settings::pingsRemembered_data()
{
    QTest::addColumn<QVariant>("stored"); // invalid: chosen in the menu, 9
    QTest::addColumn<int>("pings");
    QTest::newRow("chosen in the menu") << QVariant() << 9;
    // A count that is not offered falls back to 1, not to the nearest choice.
    QTest::newRow("a count the menu does not offer") << QVariant(4) << 1;
    QTest::newRow("not a number") << QVariant("many") << 1;
}

// The pings per shot come back in the next run, in the menu and in its shots.
void tst_Settings::pingsRemembered()
{
    QFETCH(QVariant, stored);
    QFETCH(int, pings);
    {
        std::unique_ptr<Application> first = run({"--no-record"});
        QVERIFY(first);
        // Done for every row, so that where a stored value replaces it, a result of 1 cannot be
        // mistaken for a setting that was not written.
        first->window()->actionPingi9->trigger();
    }
    // Has to follow the end of the first run, which would otherwise store its own 9 over this
    // value.
    if (stored.isValid()) {
        QSettings settings(settingsFolder.file(), QSettings::IniFormat);
        settings.setValue("measure/pingsPerShot", stored);
    }
    std::unique_ptr<Application> second = run({"--no-record"});
    QVERIFY(second);
    MainWindowImpl &window = *second->window();
    QCOMPARE(window.shotController()->pingsPerShot(), pings);
    // Null when no entry is checked, hence the check before its text is read.
    QAction *checked = window.pingiNaStrzal->checkedAction();
    QVERIFY(checked);
    QCOMPARE(checked->text(), QString::number(pings));
}

void tst_Settings::trailsRemembered_data()
{
    QTest::addColumn<QVariant>("persistence"); // invalid: as chosen in the menu
    QTest::addColumn<QVariant>("colours");
    QTest::addColumn<Trails>("trails");
    const Trails chosen{Trails::Persistence::Seconds30, Trails::Colours::BySide};
    QTest::newRow("chosen in the menu") << QVariant() << QVariant() << chosen;
    QTest::newRow("words the menu does not offer")
        << QVariant("forever") << QVariant(7) << Trails();
    QTest::newRow("the other words") << QVariant("off") << QVariant("age")
                                     << Trails{Trails::Persistence::Off, Trails::Colours::ByAge};
}

// The echoes' persistence and colours of the "Widok" menu come back in the
// next run, checked in the menu and given to the view.
void tst_Settings::trailsRemembered()
{
    QFETCH(QVariant, persistence);
    QFETCH(QVariant, colours);
    QFETCH(Trails, trails);
    {
        std::unique_ptr<Application> first = run({"--no-record"});
        QVERIFY(first);
        QCOMPARE(first->window()->widget->trails(), Trails());
        QVERIFY(first->window()->actionPoswiataDoWyczyszczenia->isChecked());
        first->window()->actionPoswiata30s->trigger();
        first->window()->actionKolorStrona->trigger();
    }
    // Persistence alone decides whether both values are written, so a row gives both or neither.
    if (persistence.isValid()) {
        QSettings settings(settingsFolder.file(), QSettings::IniFormat);
        settings.setValue("view/persistence", persistence);
        settings.setValue("view/echoColours", colours);
    }
    std::unique_ptr<Application> second = run({"--no-record"});
    QVERIFY(second);
    MainWindowImpl &window = *second->window();
    QCOMPARE(window.widget->trails(), trails);
    QCOMPARE(window.trailActions()->trails(), trails);
    const QList<QAction *> persistenceChoices = window.poswiata->actions();
    const QList<QAction *> colourChoices = window.kolorEch->actions();
    // The enum values serve as indexes into the menu groups, so the actions must stand in the
    // order of the enumerators.
    QCOMPARE(window.poswiata->checkedAction(), persistenceChoices.at(int(trails.persistence)));
    QCOMPARE(window.kolorEch->checkedAction(), colourChoices.at(int(trails.colours)));
}

void tst_Settings::damagedFile_data()
{
    QTest::addColumn<Stored>("stored");
    QTest::addColumn<QSize>("size");      // empty: a new window's
    QTest::addColumn<int>("sectorWidth"); // 0: a new window's
    QTest::addColumn<bool>("differenceLimit");
    QTest::addColumn<bool>("grid");
    QTest::addColumn<int>("servoOffset");

    const QString window = QStringLiteral("window/geometry");
    // 2000000000 still fits a 32-bit int, so the rectangle is stored whole and it is the program
    // that has to cut it to the screen.
    const QRect huge(0, 0, 2000000000, 2000000000);
    const QRect usual(30, 40, 500, 400);
    QTest::newRow("a window of 2e9 x 2e9")
        << Stored{{window, geometry(huge, huge)}}
        << QGuiApplication::primaryScreen()->availableGeometry().size() << 0 << true << false << 0;
    QTest::newRow("a window of negative size")
        << Stored{{window, geometry(QRect(30, 40, -500, -400), QRect(30, 40, -500, -400))}}
        << QSize() << 0 << true << false << 0;
    // 30 bytes end 6 bytes into the normal geometry, after a complete header and frame.
    QTest::newRow("a geometry cut short")
        << Stored{{window, geometry(usual, usual).left(30)}} << QSize() << 0 << true << false << 0;
    QTest::newRow("a geometry that is text")
        << Stored{{window, QStringLiteral("wide")}} << QSize() << 0 << true << false << 0;
    // The size of 500 x 400 is kept; only the position has to change.
    QTest::newRow("a window off the screen")
        << Stored{{window,
                   geometry(usual.translated(100000, 100000), usual.translated(100000, 100000))}}
        << usual.size() << 0 << true << false << 0;
    QTest::newRow("invalid values") << Stored{{"view/differenceLimit", QVariant()},
                                              {"view/grid", QVariant()},
                                              {"view/sectorWidth", QVariant()},
                                              {"measure/servoOffset", QVariant()}}
                                    << QSize() << 0 << true << false << 0;
    // Converted loosely, 7 would count as true, yet the grid is expected off: a number is not
    // accepted as a yes or no.
    QTest::newRow("values of another kind") << Stored{{"view/differenceLimit", "maybe"},
                                                      {"view/grid", 7},
                                                      {"view/sectorWidth", "wide"},
                                                      {"measure/servoOffset", "left"}}
                                            << QSize() << 0 << true << false << 0;
    // 1 << 40 cut down to 32 bits would be 0, so the expected 180 shows that the value is limited
    // before it is narrowed.
    QTest::newRow("numbers beyond their range")
        << Stored{{"view/sectorWidth", 100000}, {"measure/servoOffset", qlonglong(1) << 40}}
        << QSize() << 180 << true << false << 180;
    // With the row above this gives both ends: 40 to 180 for the sector's width, -180 to 180 for
    // the servo offset.
    QTest::newRow("numbers below their range")
        << Stored{{"view/sectorWidth", -5}, {"measure/servoOffset", -100000}} << QSize() << 40
        << true << false << -180;
}

// A settings file edited by hand, damaged or hostile: each value read is held
// to its range, the window to the screen, and anything unreadable is as a new
// window has it; what the run ends with is stored sound.
void tst_Settings::damagedFile()
{
    QFETCH(Stored, stored);
    QFETCH(QSize, size);
    QFETCH(int, sectorWidth);
    QFETCH(bool, differenceLimit);
    QFETCH(bool, grid);
    QFETCH(int, servoOffset);
    {
        QSettings file(settingsFolder.file(), QSettings::IniFormat);
        for (const auto &[key, value] : stored)
            file.setValue(key, value);
    }
    const MainWindowImpl fresh;
    // The first round reads the damaged file, the second what the first stored on ending.
    for (int run = 0; run < 2; ++run) {
        // Needs this-> because the loop counter hides the member function of the same name.
        std::unique_ptr<Application> application = this->run({"--no-record"});
        QVERIFY(application);
        MainWindowImpl &window = *application->window();
        // The next run has what this one stored, sound.
        if (run == 0)
            QCOMPARE(window.size(), size.isEmpty() ? fresh.size() : size);
        // A row that expects a new window's size is not held to the screen in the first round,
        // only once its geometry has been stored and read back.
        if (run == 1 || !size.isEmpty())
            QVERIFY(
                window.screen()->availableGeometry().contains(QRect(window.pos(), window.size())));
        QCOMPARE(window.obszar->value(), sectorWidth == 0 ? fresh.obszar->value() : sectorWidth);
        QCOMPARE(window.ograniczenie->isChecked(), differenceLimit);
        QCOMPARE(window.siatka->isChecked(), grid);
        QCOMPARE(window.calibrationActions()->calibration().servoOffset, servoOffset);
    }
}

// Creates the full QApplication that widgets need. The moc file is included after it because the
// test class is defined in this source and not in a header.
QTEST_MAIN(tst_Settings)
#include "tst_settings.moc"
