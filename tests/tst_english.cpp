// SPDX-License-Identifier: MIT
#include "linkrig.h"
#include "protocol.h"
#include "recorder.h"
#include "recordingwriter.h"
#include "shotcontroller.h"
#include "translations.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>

// The window as a user whose locale is English sees it.
class TestEnglish : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void textsFit_data();
    void textsFit();
    void boards_data();
    void boards();
    void troubles();
    void slowOpen();
    void legend();

private:
    // Every text the window shows now: widgets, tooltips, menus, actions.
    QStringList shownTexts() const;
    // Each of texts that still holds a word only the Polish texts have.
    QStringList untranslated(const QStringList &texts) const;

    std::vector<std::unique_ptr<QTranslator>> translators;
    QSet<QString> polishWords;
    QStringList seen; // the log's and the status bar's lines, as they came
    std::unique_ptr<BoardEmulator> board;
    std::unique_ptr<QTemporaryDir> recordings;
    std::unique_ptr<MainWindowImpl> window;
};

namespace {

// The width a widget of the form gives its text, at the form's geometry.
int room(QWidget *widget)
{
    if (auto *box = qobject_cast<QCheckBox *>(widget)) {
        QStyleOptionButton option;
        option.initFrom(box);
        return box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).width();
    }
    if (auto *button = qobject_cast<QPushButton *>(widget)) {
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        const int frame =
            button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        return button->width() - 2 * (margin + frame);
    }
    if (auto *list = qobject_cast<QComboBox *>(widget)) {
        QStyleOptionComboBox option;
        option.initFrom(list);
        return list->style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list)
            .width();
    }
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->contentsRect().width() - 2 * qMax(label->indent(), 0);
    // A group box's title, inset from its frame on both sides.
    return widget->width() - 2 * widget->style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
}

QStringList words(const QString &text)
{
    static const QRegularExpression word(QStringLiteral("\\p{L}{3,}"));
    QStringList found;
    for (const QRegularExpressionMatch &match : word.globalMatch(text))
        found << match.captured();
    return found;
}

QStringList textsOf(QWidget *widget)
{
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return {button->text()};
    if (auto *label = qobject_cast<QLabel *>(widget))
        return {label->text()};
    if (auto *box = qobject_cast<QGroupBox *>(widget))
        return {box->title()};
    QStringList items;
    if (auto *list = qobject_cast<QComboBox *>(widget)) {
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
    }
    return items;
}

} // namespace

void TestEnglish::initTestCase()
{
    // Run with LANG=en_US.UTF-8, as the program would be started.
    QCOMPARE(Translations::language(), QLocale::English);
    translators = Translations::load();
    QVERIFY(!translators.empty());
    for (const auto &translator : translators)
        QCoreApplication::installTranslator(translator.get());

    // The words of the Polish texts that no English one uses ("Seria", not "Port").
    QFile file(QStringLiteral(TRANSLATION));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString ts = QString::fromUtf8(file.readAll());
    static const QRegularExpression element(
        QStringLiteral("<(source|translation)>([^<]*)</(?:source|translation)>"));
    QSet<QString> english;
    for (const QRegularExpressionMatch &match : element.globalMatch(ts)) {
        for (const QString &found : words(match.captured(2)))
            (match.captured(1) == "source" ? polishWords : english).insert(found);
    }
    polishWords.subtract(english);
    QVERIFY(polishWords.contains("Seria") && polishWords.contains("Powod"));
}

void TestEnglish::init()
{
    board = std::make_unique<BoardEmulator>();
    QVERIFY(board->start());
    recordings = std::make_unique<QTemporaryDir>();
    QVERIFY(recordings->isValid());
    window = std::make_unique<MainWindowImpl>();
    window->setRecordingFolder(recordings->path());
    seen.clear();
    connect(window->textEdit, &QTextEdit::textChanged, this,
            [this] { seen << rig::logLines(*window).last(); });
    connect(window->statusbar, &QStatusBar::messageChanged, this,
            [this](const QString &text) { seen << text; });
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void TestEnglish::cleanup()
{
    window.reset();
    recordings.reset();
    board.reset();
}

void TestEnglish::textsFit_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");

    QTest::newRow("as started") << -1 << -1;
    QTest::newRow("centimetres") << 11000 << 11500;
    QTest::newRow("metres") << 19000 << 18500;
    QTest::newRow("out of range") << 20000 << 20000;
}

// Every text of the form's fixed geometry, the distances included, within
// the room its widget gives it at the default size.
void TestEnglish::textsFit()
{
    QFETCH(int, left);
    QFETCH(int, right);

    if (left >= 0) {
        board->setRangeModel([=](int) { return std::make_pair(left, right); });
        rig::choose(*window, *board);
        QTRY_VERIFY(rig::logLines(*window).contains("Port open"));
        window->pomiar_jeden->click();
        QTRY_VERIFY(window->label_lewy->text() != "Left");
    }
    const QList<QWidget *> widgets = window->centralwidget->findChildren<QWidget *>();
    QVERIFY(widgets.size() > 20);
    for (QWidget *widget : widgets) {
        for (const QString &text : textsOf(widget)) {
            const int width = widget->fontMetrics().horizontalAdvance(text);
            QVERIFY2(width <= room(widget), qPrintable(QStringLiteral("%1 \"%2\": %3 px in %4")
                                                           .arg(widget->objectName(), text)
                                                           .arg(width)
                                                           .arg(room(widget))));
        }
    }
}

QStringList TestEnglish::shownTexts() const
{
    QStringList texts = {window->windowTitle()};
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        texts << textsOf(widget) << widget->toolTip() << widget->windowTitle();
        if (auto *list = qobject_cast<QComboBox *>(widget)) {
            for (int i = 0; i < list->count(); ++i)
                texts << list->itemData(i, Qt::ToolTipRole).toString();
        }
        if (auto *menu = qobject_cast<QMenu *>(widget))
            texts << menu->title();
    }
    for (QAction *action : window->findChildren<QAction *>())
        texts << action->text() << action->toolTip() << action->statusTip() << action->iconText();
    return texts;
}

QStringList TestEnglish::untranslated(const QStringList &texts) const
{
    QStringList left;
    for (const QString &text : texts) {
        for (const QString &found : words(text)) {
            if (polishWords.contains(found)) {
                left << QStringLiteral("\"%1\" (%2)").arg(text, found);
                break;
            }
        }
    }
    return left;
}

void TestEnglish::boards_data()
{
    using Fault = BoardEmulator::Fault;
    QTest::addColumn<BoardEmulator::FaultSpec>("fault");

    const auto spec = [](Fault kind, int command = 0) {
        BoardEmulator::FaultSpec fault;
        fault.kind = kind;
        fault.command = command;
        return fault;
    };
    QTest::newRow("a good board") << spec(Fault::None);
    QTest::newRow("silent") << spec(Fault::Silent);
    QTest::newRow("silent after the greeting") << [&] {
        BoardEmulator::FaultSpec fault = spec(Fault::Silent);
        fault.after = 1;
        return fault;
    }();
    QTest::newRow("asks again") << spec(Fault::Retry);
    QTest::newRow("bad checksums") << spec(Fault::BadChecksum);
    QTest::newRow("split replies") << spec(Fault::Split);
    QTest::newRow("late replies") << spec(Fault::Late);
    QTest::newRow("garbage first") << spec(Fault::Garbage);
    QTest::newRow("another status") << [&] {
        BoardEmulator::FaultSpec fault = spec(Fault::Fixed, CMD_SERVO);
        fault.frame = protocol::reply(0x1A, 0, 0, 0, 0);
        return fault;
    }();
    QTest::newRow("short replies") << [&] {
        BoardEmulator::FaultSpec fault = spec(Fault::Fixed, CMD_MEASURE);
        fault.frame = QByteArray("\x55\x1B\x00", 3);
        return fault;
    }();
    QTest::newRow("drops replies") << spec(Fault::Drop);
    QTest::newRow("flips bits") << spec(Fault::FlipBit);
    QTest::newRow("no measurement checksum") << spec(Fault::NoChecksum);
    QTest::newRow("servo not acknowledged") << spec(Fault::Silent, CMD_SERVO);
    // The one whose sweep ends by itself, after 5 shots without a reply.
    QTest::newRow("measurements unanswered") << spec(Fault::Silent, CMD_MEASURE);
}

// What the existing boards make the window say: the open, a shot, a sweep
// (its progress too), a lost device or a closed port, and the recording
// replayed. Not one Polish word is left.
void TestEnglish::boards()
{
    QFETCH(BoardEmulator::FaultSpec, fault);

    board->setFault(fault);
    window->shotController()->setBootWait(0);
    rig::choose(*window, *board);
    QTRY_VERIFY(seen.contains("Port open"));
    // A board that does not greet says no more to a shot than
    // "measurements unanswered" does.
    const bool greeted = !seen.contains("Connect the device");
    if (greeted)
        window->pomiar_jeden->click();
    window->ograniczenie_serwa->setChecked(true);
    window->obszar->setValue(40);
    QStringList progress;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        for (QLabel *label : window->statusbar->findChildren<QLabel *>())
            progress << label->text();
    });
    watch.start(5);
    QSignalSpy shots(window->shotController(), &ShotController::shotTaken);
    if (greeted)
        window->pomiar_seria->click();
    // A few shots show the progress; the rest would only repeat it.
    QTRY_VERIFY_WITH_TIMEOUT(!window->shotController()->isSeriesRunning() || shots.count() >= 4,
                             20000);
    window->actionStop->trigger();
    watch.stop();
    if (fault.kind == BoardEmulator::Fault::None) {
        board->vanish();
        QTRY_VERIFY(seen.contains("Device disconnected"));
    } else {
        window->actionDisconnect->trigger();
    }
    QVERIFY(seen.size() > 3);
    QVERIFY2(!greeted || progress.join(' ').contains("Sweep: "), qPrintable(progress.join('|')));
    if (greeted) {
        QVERIFY(window->openRecording(window->recorder()->lastFile()));
        window->findChild<QToolButton *>("replayPlay")->click();
        progress << window->findChild<QLabel *>("replayPosition")->text();
    }

    const QStringList left = untranslated(seen + progress + shownTexts());
    QVERIFY2(left.isEmpty(), qPrintable(left.join('\n')));
}

// The window's troubles that are not the board's: a device that is not
// there or is busy, a recording that is not one, files that cannot be
// written, and the dialogs asked for meanwhile.
void TestEnglish::troubles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList dialogs;
    const auto dialog = [&](const QString &name) {
        return [&dialogs, name](QWidget *, const QString &caption, const QString &,
                                const QString &filter) {
            dialogs << caption << filter;
            return name;
        };
    };
    window->setRecordingFolder(dir.filePath("recordings"));
    window->setSaveFileDialog(dialog(dir.filePath("no/such/folder/view.png")));
    window->actionZapisz_jako->trigger();
    window->actionZapiszNagranie->trigger();

    window->choosePort(dir.filePath("ttyNone"));
    BoardLink holder;
    QVERIFY(holder.open(board->portName()).opened);
    rig::choose(*window, *board);
    holder.close();
    window->actionConnect->trigger();
    QTRY_VERIFY(seen.contains("Port open"));
    window->pomiar_jeden->click();
    window->actionZapisz_jako->trigger();
    window->actionZapiszNagranie->trigger();

    QFile junk(dir.filePath("junk.csv"));
    QVERIFY(junk.open(QIODevice::WriteOnly) && junk.write("no recording\n") > 0);
    junk.close();
    window->setOpenFileDialog(dialog(junk.fileName()));
    window->actionOtworzNagranie->trigger();
    window->setUrlOpener([](const QUrl &) { return false; });
    window->actionFolderNagran->trigger();

    QVERIFY(seen.size() > 8);
    QVERIFY(dialogs.size() >= 4);
    const QStringList left = untranslated(seen + dialogs + shownTexts());
    QVERIFY2(left.isEmpty(), qPrintable(left.join('\n')));
}

// A recording whose open takes over half a second, the machine busy for most
// of it, shows the progress dialog: what it says while the file is read and
// drawn, and once it is cancelled.
void TestEnglish::slowOpen()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath("long.csv"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Many of the megabyte pieces the file is read in, and rows enough that
    // their drawing is served in pieces too.
    QByteArray bytes = QByteArray(RecordingHeader) + '\n';
    for (int i = 0; bytes.size() < 16 << 20; ++i)
        bytes += RecordingWriter::formatRow(
            RecordingRow::measurement(i * 21, i % 181, 5000 + i % 400, 5000, true));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();

    for (const bool cancel : {false, true}) {
        bool busy = false;
        QStringList shown;
        QTimer between; // runs between the pieces of the open
        connect(&between, &QTimer::timeout, this, [&] {
            auto *dialog = window->findChild<QProgressDialog *>("openProgress");
            if (!dialog)
                return;
            if (!busy) {
                busy = true;
                QThread::msleep(600);
            } else if (dialog->isVisible()) {
                shown << shownTexts();
                if (cancel)
                    dialog->cancel();
            }
        });
        between.start(0);
        QCOMPARE(window->openRecording(file.fileName()), !cancel);
        QVERIFY(!shown.isEmpty());
        const QStringList left = untranslated(shown);
        QVERIFY2(left.isEmpty(), qPrintable(left.join('\n')));
    }
    QVERIFY(!seen.isEmpty());
    const QStringList left = untranslated(seen);
    QVERIFY2(left.isEmpty(), qPrintable(left.join('\n')));
}

// The legend the view draws for each colouring chosen in the "View" menu
// speaks English.
void TestEnglish::legend()
{
    window->actionKolorStrona->trigger();
    Trails trails = window->widget->trails();
    QCOMPARE(trails.legendTitle(), QStringLiteral("Echo nearer:"));
    QStringList texts;
    for (const Trails::LegendEntry &entry : trails.legend())
        texts << entry.text;
    QCOMPARE(texts, (QStringList{"Left", "Right", "both alike"}));
    window->actionKolorWiek->trigger();
    for (QAction *persistence : window->poswiata->actions()) {
        persistence->trigger();
        trails = window->widget->trails();
        texts = QStringList(trails.legendTitle());
        for (const Trails::LegendEntry &entry : trails.legend())
            texts << entry.text;
        QVERIFY2(untranslated(texts).isEmpty(), qPrintable(untranslated(texts).join(", ")));
        QCOMPARE(texts.first(), QStringLiteral("Echo age:"));
        QVERIFY2(texts.at(1).startsWith(QLatin1String("up to ")), qPrintable(texts.at(1)));
    }
    QCOMPARE(texts.last(), QStringLiteral("older"));
}

QTEST_MAIN(TestEnglish)
#include "tst_english.moc"
