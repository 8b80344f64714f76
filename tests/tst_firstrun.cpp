// SPDX-License-Identifier: MIT
// A new user's first steps in the window: the hint over the empty view, what
// "Seria", "Jeden" and "Polacz" say before a port is chosen, the recording's
// file named in the log, and the recent recordings of the "Plik" menu.
#include "firstrunhint.h"
#include "linkrig.h"
#include "recorder.h"
#include "recordingrow.h"
#include "replaybar.h"

#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

class TestFirstRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void hintUntilSomethingShows_data();
    void hintUntilSomethingShows();
    void hintClearOfLegend_data();
    void hintClearOfLegend();
    void shotsAskForPort_data();
    void shotsAskForPort();
    void polaczWithoutChoice();
    void recordingNamedOnce();
    void recentRecordings();

private:
    QString writeRecording(const QString &name);
    QMenu *recentMenu() const;
    QStringList recentEntries() const;

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<BoardEmulator> board;
    std::unique_ptr<MainWindowImpl> window;
};

void TestFirstRun::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    board = std::make_unique<BoardEmulator>();
    QVERIFY(board->start());
    window = std::make_unique<MainWindowImpl>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void TestFirstRun::cleanup()
{
    window.reset();
    board.reset();
    dir.reset();
}

QString TestFirstRun::writeRecording(const QString &name)
{
    const QString fileName = dir->filePath(name);
    QFile file(fileName);
    const QByteArray bytes =
        QByteArray(RecordingHeader) + "\n0,90,5000,5000,425.000,425.000,1,1,0.000,420.750,\n";
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return fileName;
}

QMenu *TestFirstRun::recentMenu() const
{
    return window->menuPlik->findChild<QMenu *>(QStringLiteral("menuOstatnieNagrania"));
}

QStringList TestFirstRun::recentEntries() const
{
    // The file menu checks its entries as it opens.
    emit window->menuPlik->aboutToShow();
    QStringList files;
    for (const QAction *entry : recentMenu()->actions())
        files << entry->toolTip();
    return files;
}

void TestFirstRun::hintUntilSomethingShows_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("hintStays");
    QTest::newRow("a port that cannot be opened") << "missing" << true;
    QTest::newRow("the board's port") << "board" << false;
    QTest::newRow("a recording") << "recording" << false;
}

// Over the view wherever the layout puts it, letting the mouse through to
// it; gone for good once the view has something to show.
void TestFirstRun::hintUntilSomethingShows()
{
    QFETCH(QString, what);
    QFETCH(bool, hintStays);

    auto *hint = window->findChild<FirstRunHint *>();
    QVERIFY(hint);
    QVERIFY(hint->isVisible());
    QCOMPARE(hint->geometry(), window->widget->geometry());
    QVERIFY(hint->text().contains(QStringLiteral("demo (symulowana plytka)")));
    const QPoint centre = window->widget->rect().center();
    QCOMPARE(window->childAt(window->widget->mapTo(window.get(), centre)), window->widget);
    window->widget->resize(window->widget->size() - QSize(40, 20));
    QCOMPARE(hint->geometry(), window->widget->geometry());

    if (what == QLatin1String("missing"))
        window->choosePort(dir->filePath(QStringLiteral("ttyNoSuchBoard")));
    else if (what == QLatin1String("board"))
        rig::choose(*window, *board);
    else
        QVERIFY(window->openRecording(writeRecording(QStringLiteral("room.csv"))));
    QCOMPARE(hint->isVisible(), hintStays);
    if (hintStays)
        return;
    window->actionDisconnect->trigger();
    window->actionWyczysc->trigger();
    QVERIFY(!hint->isVisible());
}

void TestFirstRun::hintClearOfLegend_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("colours");
    QTest::addColumn<double>("fontScale");

    for (const QSize size :
         {QSize(800, 480), QSize(1024, 600), QSize(1100, 705), QSize(1600, 1000)}) {
        for (const char *colours : {"actionKolorStrona", "actionKolorWiek"}) {
            // As a desktop set to large text gives it.
            for (const double fontScale : {1.0, 2.0})
                QTest::newRow(qPrintable(QStringLiteral("%1x%2, %3, font x%4")
                                             .arg(size.width())
                                             .arg(size.height())
                                             .arg(colours)
                                             .arg(fontScale)))
                    << size << QString::fromLatin1(colours) << fontScale;
        }
    }
}

// Colours chosen before any port: the hint's words stay whole in the view and
// off the legend, and go back where they were once the colours are the
// picture's own again.
void TestFirstRun::hintClearOfLegend()
{
    QFETCH(QSize, size);
    QFETCH(QString, colours);
    QFETCH(double, fontScale);

    QFont font = window->font();
    font.setPointSizeF(font.pointSizeF() * fontScale);
    window->setFont(font);
    window->resize(size);
    QTRY_COMPARE(window->size(), size);
    auto *hint = window->findChild<FirstRunHint *>();
    QVERIFY(hint);
    const auto words = [hint] {
        // Only what the label draws: its words, on nothing.
        QImage image(hint->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        hint->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        QRect drawn;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) != 0)
                    drawn |= QRect(x, y, 1, 1);
            }
        }
        return drawn;
    };
    const QRect plain = words();
    QVERIFY(!plain.isEmpty());

    window->findChild<QAction *>(colours)->trigger();
    const QRect legend = window->widget->legendRect();
    QVERIFY(!legend.isEmpty());
    QCOMPARE(hint->geometry(), window->widget->geometry());
    const QRect beside = words();
    QVERIFY2(!beside.isEmpty() && !beside.intersects(legend),
             qPrintable(QStringLiteral("words at %1,%2 %3x%4, legend to %5,%6")
                            .arg(beside.x())
                            .arg(beside.y())
                            .arg(beside.width())
                            .arg(beside.height())
                            .arg(legend.right())
                            .arg(legend.bottom())));
    QVERIFY(window->widget->rect().adjusted(1, 1, -1, -1).contains(beside));

    window->actionKolorZolty->trigger();
    QVERIFY(window->widget->legendRect().isEmpty());
    QCOMPARE(words(), plain);
}

void TestFirstRun::shotsAskForPort_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Seria") << "pomiar_seria";
    QTest::newRow("Jeden") << "pomiar_jeden";
}

// Nothing is sent, the controls stay as they were, and the status bar says why.
void TestFirstRun::shotsAskForPort()
{
    QFETCH(QString, button);
    const QString log = window->textEdit->toPlainText();
    window->findChild<QPushButton *>(button)->click();
    QCOMPARE(rig::status(*window), QStringLiteral("Najpierw wybierz port"));
    QCOMPARE(window->textEdit->toPlainText(), log);
    QVERIFY(window->pomiar_seria->isEnabled() && window->pomiar_jeden->isEnabled());
    QVERIFY(!window->shotController()->isSeriesRunning());

    // Once a port is open the same button measures.
    rig::choose(*window, *board);
    board->clearRequests();
    window->findChild<QPushButton *>(button)->click();
    QTRY_VERIFY(board->requests().size() >= 2);
    window->actionStop->trigger();
}

// With the list's prompt showing, "Polacz" opens nothing in its stead.
void TestFirstRun::polaczWithoutChoice()
{
    QCOMPARE(window->nrportu->currentText(), QStringLiteral("Wybierz port"));
    window->actionConnect->trigger();
    QCOMPARE(rig::logLines(*window), QStringList("Nie wybrano portu: wybierz go z listy portow"));
    QCOMPARE(rig::status(*window), QStringLiteral("Nie wybrano portu"));
    QVERIFY(!window->shotController()->isOpen());

    // A choice that failed, then the prompt chosen again: still nothing.
    window->choosePort(board->portName());
    window->actionDisconnect->trigger();
    window->nrportu->setCurrentIndex(0);
    board->clearRequests();
    window->actionConnect->trigger();
    QCOMPARE(rig::status(*window), QStringLiteral("Nie wybrano portu"));
    QCOMPARE(board->requests().size(), 0);
}

// The file every shot goes to is named once, when its first shot makes it.
void TestFirstRun::recordingNamedOnce()
{
    window->setRecordingFolder(dir->path());
    rig::choose(*window, *board);
    QVERIFY(window->textEdit->toPlainText().indexOf(QStringLiteral("Nagrywanie")) < 0);
    window->pomiar_jeden->click();
    window->pomiar_jeden->click();
    const QString first = window->recorder()->currentFile();
    QVERIFY(!first.isEmpty());
    window->actionWyczysc->trigger();
    window->pomiar_jeden->click();
    const QString second = window->recorder()->currentFile();
    QVERIFY(second != first);
    QCOMPARE(rig::logLines(*window).filter(QStringLiteral("Nagrywanie")),
             QStringList({QStringLiteral("Nagrywanie do ") + first,
                          QStringLiteral("Nagrywanie do ") + second}));
}

// Made and opened recordings, the newest first, each once, at most eight;
// one whose file is gone leaves the list; an entry opens its recording, and
// so does the replay bar's open button, through "Otworz nagranie...".
void TestFirstRun::recentRecordings()
{
    QVERIFY(recentMenu());
    QVERIFY(!recentMenu()->menuAction()->isEnabled());

    window->setRecordingFolder(dir->path());
    rig::choose(*window, *board);
    window->pomiar_jeden->click();
    const QString made = window->recorder()->currentFile();
    const QString a = writeRecording(QStringLiteral("a.csv"));
    const QString b = writeRecording(QStringLiteral("b.csv"));
    QVERIFY(window->openRecording(a));
    QVERIFY(window->openRecording(b));
    QVERIFY(window->openRecording(a));
    QCOMPARE(recentEntries(), QStringList({a, b, made}));
    QVERIFY(recentMenu()->menuAction()->isEnabled());

    QVERIFY(QFile::remove(b));
    QCOMPARE(recentEntries(), QStringList({a, made}));

    recentMenu()->actions().at(1)->trigger();
    QCOMPARE(window->windowTitle(),
             QStringLiteral("sonarpanel \u2014 ") + QFileInfo(made).fileName());
    QCOMPARE(recentEntries(), QStringList({made, a}));

    QStringList many;
    for (int i = 0; i < 10; ++i)
        many << writeRecording(QStringLiteral("r%1.csv").arg(i));
    window->setRecentRecordings(many);
    QCOMPARE(window->recentRecordings(), many.mid(0, 8));

    // Beside the replay controls: the bar shows while a recording is open.
    QString asked;
    window->setOpenFileDialog(
        [&](QWidget *, const QString &caption, const QString &, const QString &) {
            asked = caption;
            return a;
        });
    auto *open =
        window->findChild<ReplayBar *>()->findChild<QToolButton *>(QStringLiteral("replayOpen"));
    QVERIFY(open && open->isVisible());
    open->click();
    QCOMPARE(asked, QStringLiteral("Otworz nagranie"));
    QCOMPARE(window->recentRecordings().first(), a);
}

QTEST_MAIN(TestFirstRun)
#include "tst_firstrun.moc"
