// SPDX-License-Identifier: MIT
#include "linkrig.h"
#include "translations.h"

#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTranslator>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>

namespace {

// Stands in for the modal save dialog: answers with a fixed name and keeps
// what it was asked with.
struct DialogStub
{
    QString answer;
    int calls = 0;
    QWidget *parent = nullptr;
    QString caption, dir, filter;

    MainWindowImpl::SaveFileDialog function()
    {
        return [this](QWidget *p, const QString &c, const QString &d, const QString &f) {
            ++calls;
            parent = p;
            caption = c;
            dir = d;
            filter = f;
            return answer;
        };
    }
};

// A view with something of every phase on it, so that a saved image that
// differs from the view shows.
void drawScene(MainWindowImpl &window)
{
    window.siatka->setChecked(true);
    window.ograniczenie_serwa->setChecked(true);
    window.obszar->setValue(120);
    emit window.rysuj_sonar(60);
    emit window.rysuj_punkt(5000, 5000);
    emit window.rysuj_punkt(4000, 4400);
}

// Below the size of any PNG of the view (some 3 kB even when it is empty).
constexpr rlim_t FileSizeLimit = 1024;
const char ChildMode[] = "--export-under-size-limit";

// The child's side of fullDiskKeepsEarlierImage: exports the drawn scene to
// fileName, then prints the log and the status bar.
int exportUnderSizeLimit(const QString &fileName)
{
    MainWindowImpl window;
    drawScene(window);
    DialogStub dialog;
    dialog.answer = fileName;
    window.setSaveFileDialog(dialog.function());
    window.actionZapisz_jako->trigger();
    std::printf("%s\n%s\n", qPrintable(window.textEdit->toPlainText()),
                qPrintable(rig::status(window)));
    return 0;
}

QByteArray contents(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QImage renderedView(rysowanie *view)
{
    QImage image(view->size(), QImage::Format_ARGB32);
    view->render(&image);
    return image;
}

} // namespace

class tst_Export : public QObject
{
    Q_OBJECT

private slots:
    void dialogArguments();
    void dialogInLanguage_data();
    void dialogInLanguage();
    void savesView_data();
    void savesView();
    void cancelWritesNothing();
    void failedWriteIsReported();
    void fullDiskKeepsEarlierImage();
    void pointCloudOfShownEchoes();
};

void tst_Export::dialogArguments()
{
    MainWindowImpl window;
    DialogStub dialog;
    window.setSaveFileDialog(dialog.function());
    window.actionZapisz_jako->trigger();

    QCOMPARE(dialog.calls, 1);
    QCOMPARE(dialog.parent, &window);
    QCOMPARE(dialog.caption, QStringLiteral("Save File"));
    QCOMPARE(dialog.dir, QStringLiteral("./untitled.png"));
    QCOMPARE(dialog.filter, QStringLiteral("Portable Network Graphics (PNG) (*.png)"));
}

void tst_Export::dialogInLanguage_data()
{
    QTest::addColumn<QLocale::Language>("language");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("filter");

    QTest::newRow("C") << QLocale::C << "Save File"
                       << "Portable Network Graphics (PNG) (*.png)";
    QTest::newRow("English") << QLocale::English << "Save File"
                             << "Portable Network Graphics (PNG) (*.png)";
    QTest::newRow("Polish") << QLocale::Polish << "Zapisz plik"
                            << "Obraz PNG (*.png)";
}

// The dialog's own words are English from the start: Polish for a Polish
// user, as every other text is, and as they were for anyone else.
void tst_Export::dialogInLanguage()
{
    QFETCH(QLocale::Language, language);
    QFETCH(QString, caption);
    QFETCH(QString, filter);

    const auto translators = Translations::forLanguage(language);
    QCOMPARE(translators.empty(), language == QLocale::C);
    for (const auto &translator : translators)
        QCoreApplication::installTranslator(translator.get());
    MainWindowImpl window;
    DialogStub dialog;
    window.setSaveFileDialog(dialog.function());
    window.actionZapisz_jako->trigger();
    for (const auto &translator : translators)
        QCoreApplication::removeTranslator(translator.get());

    QCOMPARE(dialog.caption, caption);
    QCOMPARE(dialog.filter, filter);
}

void tst_Export::savesView_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");

    QTest::newRow("no extension") << "scan"
                                  << "scan.png";
    QTest::newRow("other extension") << "scan.jpg"
                                     << "scan.jpg.png";
    QTest::newRow("upper case") << "scan.PNG"
                                << "scan.PNG";
    QTest::newRow("mixed case") << "scan.Png"
                                << "scan.Png";
    QTest::newRow("inside the name") << "scan.png.old"
                                     << "scan.png.old";
}

// From the tool bar action to the file, which is finished when the action
// returns: a PNG, whatever its name, of the view as it is drawn.
void tst_Export::savesView()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    MainWindowImpl window;
    drawScene(window);
    DialogStub dialog;
    dialog.answer = dir.filePath(chosen);
    window.setSaveFileDialog(dialog.function());
    window.actionZapisz_jako->trigger();

    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList(written));
    QImageReader reader(dir.filePath(written));
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage saved = reader.read().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(saved.size(), QSize(831, 561));
    QCOMPARE(saved, renderedView(window.widget));
    // Every pixel painted, over the opaque black background.
    for (int y = 0; y < saved.height(); ++y) {
        for (int x = 0; x < saved.width(); ++x)
            QCOMPARE(qAlpha(saved.pixel(x, y)), 255);
    }
    QCOMPARE(window.textEdit->toPlainText(), QString());
    QCOMPARE(rig::status(window), QString());
}

void tst_Export::cancelWritesNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // An empty name let through would be written as ".png" here.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    MainWindowImpl window;
    DialogStub dialog; // a cancelled dialog returns an empty name
    window.setSaveFileDialog(dialog.function());
    window.actionZapisz_jako->trigger();
    QDir::setCurrent(previous);

    QCOMPARE(dialog.calls, 1);
    QVERIFY(QDir(dir.path()).isEmpty());
    QCOMPARE(window.textEdit->toPlainText(), QString());
    QCOMPARE(rig::status(window), QString());
}

// The name reported is the one after the extension rule.
void tst_Export::failedWriteIsReported()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    MainWindowImpl window;
    DialogStub dialog;
    dialog.answer = dir.filePath(QStringLiteral("missing/scan"));
    window.setSaveFileDialog(dialog.function());
    window.actionZapisz_jako->trigger();

    QVERIFY(QDir(dir.path()).isEmpty());
    QCOMPARE(rig::logLines(window),
             QStringList("Nie mozna zapisac pliku " + dir.filePath("missing/scan.png") + ": " +
                         qt_error_string(ENOENT)));
    QCOMPARE(rig::status(window), QStringLiteral("Nie mozna zapisac pliku"));
}

// A disk that fills up during the write, made by a file size limit on a
// child process: the earlier image stays, byte for byte, and nothing
// half-written is left beside it.
void tst_Export::fullDiskKeepsEarlierImage()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("scan.png"));
    {
        MainWindowImpl window; // an empty view, unlike the child's
        DialogStub dialog;
        dialog.answer = target;
        window.setSaveFileDialog(dialog.function());
        window.actionZapisz_jako->trigger();
    }
    const QByteArray earlier = contents(target);
    QVERIFY(!earlier.isEmpty());

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.setChildProcessModifier([] {
        const rlimit limit{FileSizeLimit, FileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails with EFBIG instead
    });
    child.start(QCoreApplication::applicationFilePath(), {ChildMode, target});
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);

    QCOMPARE(QString::fromLocal8Bit(child.readAllStandardOutput()),
             "Nie mozna zapisac pliku " + target + ": " + qt_error_string(EFBIG) +
                 "\nNie mozna zapisac pliku\n");
    QCOMPARE(contents(target), earlier);
    QCOMPARE(QDir(dir.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList("scan.png"));
}

// The echoes shown, one vertex each with its side and shot, into the name
// with ".ply" added; a folder that is not there is told.
void tst_Export::pointCloudOfShownEchoes()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    MainWindowImpl window;
    window.widget->setAngle(90);
    window.widget->setPoint(5000, 5000); // 425 mm ahead
    window.widget->setAngle(0);
    window.widget->setPoint(4000, 4100); // left of a beam looking right
    DialogStub dialog;
    dialog.answer = dir.filePath("room");
    window.setSaveFileDialog(dialog.function());
    window.actionEksportujChmure->trigger();
    const QList<QByteArray> lines = contents(dir.filePath("room.ply")).split('\n');
    QVERIFY(lines.contains("element vertex 2"));
    const qsizetype body = lines.indexOf("end_header") + 1;
    QCOMPARE(lines.at(body), QByteArray("0.0000000 0.4250000 0 0 1"));
    QVERIFY2(lines.at(body + 1).endsWith(" 0 1 2"), lines.at(body + 1).constData());
    QVERIFY(rig::logLines(window).last().contains("room.ply (2 punktow)"));

    dialog.answer = dir.filePath("no-such-folder/room.ply");
    window.actionEksportujChmure->trigger();
    QVERIFY(rig::logLines(window).last().startsWith(
        "Nie mozna zapisac pliku " + dir.filePath("no-such-folder/room.ply") + ": "));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], ChildMode) == 0)
        return exportUnderSizeLimit(QString::fromLocal8Bit(argv[2]));
    QTEST_DISABLE_KEYPAD_NAVIGATION
    tst_Export test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_export.moc"
