// SPDX-License-Identifier: MIT
#include "boardemulator.h"
#include "boardlink.h"
#include "boardprocess.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The language a program speaks, chosen by the locale of the shell that starts it.
class TestLanguage : public QObject
{
    Q_OBJECT

private slots:
    void choice_data();
    void choice();
    void sonarscan_data();
    void sonarscan();
};

namespace {

// A run of program with the locale variables set as given ("" unsets).
QString run(const QString &program, const QStringList &arguments, const QString &lcAll,
            const QString &lang, const QString &language, const QString &lcMessages = QString())
{
    // Starts from the caller's environment so that library paths and the like survive; only the
    // variables named below are changed.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Lets the program with a window start on a machine without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // All four are either set or removed on every run. One left alone would let the locale of
    // whoever runs the tests decide the outcome.
    const std::pair<const char *, QString> variables[] = {
        {"LC_ALL", lcAll}, {"LANG", lang}, {"LANGUAGE", language}, {"LC_MESSAGES", lcMessages}};
    for (const auto &[name, value] : variables) {
        // Removing differs from setting to nothing: the child sees no such variable at all.
        if (value.isEmpty())
            env.remove(name);
        else
            env.insert(name, value);
    }
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    // False after ten seconds, and also when the program could not be started. Either way the
    // marker text is returned, which matches no expected output, so the failing comparison shows
    // what happened.
    if (!process.waitForFinished(10000))
        return QStringLiteral("(did not finish)");
    // Standard output comes first and then standard error, whatever order the program wrote them
    // in. Callers that compare the whole string therefore also notice stray text on either stream.
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

} // namespace

// Original is the untranslated state: the program's own texts in Polish without diacritics, next
// to Qt's built-in English. Polish differs from it by Qt's texts being translated too.
enum class Spoken { Original, English, Polish };
// Lets the enum travel through a QVariant, which test data columns rely on. It has to stand at
// global scope, after the enum and before its first use as a column type.
Q_DECLARE_METATYPE(Spoken)

void TestLanguage::choice_data()
{
    // The values streamed into each row below must follow this order. The four locale columns are
    // all strings, so a swapped pair would still compile.
    QTest::addColumn<QString>("lcAll");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("lcMessages");
    QTest::addColumn<Spoken>("spoken");

    QTest::newRow("C") << ""
                       << "C"
                       << ""
                       << "" << Spoken::Original;
    QTest::newRow("POSIX") << ""
                           << "POSIX"
                           << ""
                           << "" << Spoken::Original;
    QTest::newRow("C.UTF-8") << ""
                             << "C.UTF-8"
                             << ""
                             << "" << Spoken::Original;
    // With no variable set the locale is C, so the result is the same as in the rows above.
    QTest::newRow("nothing set") << ""
                                 << ""
                                 << ""
                                 << "" << Spoken::Original;
    // As gettext: LANGUAGE does not lift the C locale.
    QTest::newRow("C, LANGUAGE=en") << ""
                                    << "C"
                                    << "en"
                                    << "" << Spoken::Original;
    // LC_ALL outranks LANG, so a C there keeps the texts untranslated despite the en_US.
    QTest::newRow("LC_ALL=C over LANG") << "C"
                                        << "en_US.UTF-8"
                                        << ""
                                        << "" << Spoken::Original;
    QTest::newRow("en_US") << ""
                           << "en_US.UTF-8"
                           << ""
                           << "" << Spoken::English;
    QTest::newRow("en_GB") << ""
                           << "en_GB.UTF-8"
                           << ""
                           << "" << Spoken::English;
    // A locale without texts of its own gets English, not the untranslated Polish.
    QTest::newRow("de_DE") << ""
                           << "de_DE.UTF-8"
                           << ""
                           << "" << Spoken::English;
    QTest::newRow("ja_JP") << ""
                           << "ja_JP.UTF-8"
                           << ""
                           << "" << Spoken::English;
    QTest::newRow("pl_PL") << ""
                           << "pl_PL.UTF-8"
                           << ""
                           << "" << Spoken::Polish;
    QTest::newRow("pl_PL without encoding") << ""
                                            << "pl_PL"
                                            << ""
                                            << "" << Spoken::Polish;
    QTest::newRow("LC_ALL=pl over LANG") << "pl_PL.UTF-8"
                                         << "en_US.UTF-8"
                                         << ""
                                         << "" << Spoken::Polish;
    // LC_MESSAGES outranks LANG for texts, so Polish wins over en_US.
    QTest::newRow("LC_MESSAGES=pl") << ""
                                    << "en_US.UTF-8"
                                    << ""
                                    << "pl_PL.UTF-8" << Spoken::Polish;
    // Once the locale is something other than C, LANGUAGE outranks it, in this row and the next.
    QTest::newRow("LANGUAGE=pl over en_US") << ""
                                            << "en_US.UTF-8"
                                            << "pl"
                                            << "" << Spoken::Polish;
    QTest::newRow("LANGUAGE=en over pl_PL") << ""
                                            << "pl_PL.UTF-8"
                                            << "en"
                                            << "" << Spoken::English;
    // The first of the languages there are texts in wins.
    QTest::newRow("LANGUAGE=de:pl:en") << ""
                                       << "de_DE.UTF-8"
                                       << "de:pl:en"
                                       << "" << Spoken::Polish;
    // Neither fr nor de has texts, and the result is English although LANG says Polish: a LANGUAGE
    // list that yields nothing does not fall back to the locale.
    QTest::newRow("LANGUAGE=fr:de") << ""
                                    << "pl_PL.UTF-8"
                                    << "fr:de"
                                    << "" << Spoken::English;
}

// --help shows both the program's texts and Qt's own ("Usage:"), so one
// language per run is seen in one look.
void TestLanguage::choice()
{
    QFETCH(QString, lcAll);
    QFETCH(QString, lang);
    QFETCH(QString, language);
    QFETCH(QString, lcMessages);
    QFETCH(Spoken, spoken);

    const QString help =
        run(QStringLiteral(SONARPANEL), {"--help"}, lcAll, lang, language, lcMessages);
    switch (spoken) {
    case Spoken::Original:
        // "Usage: " rules out the Polish translation and "[PLIK]" rules out the English one, so
        // only the untranslated mix passes.
        QVERIFY2(help.startsWith("Usage: ") && help.contains("[options] [PLIK]\n") &&
                     help.contains("Obsluga skanujacego dalmierza"),
                 qPrintable(help));
        break;
    case Spoken::English:
        QVERIFY2(help.startsWith("Usage: ") && help.contains("[options] [FILE]\n") &&
                     help.contains("Operates a scanning ultrasonic range finder.") &&
                     help.contains("--port <DEVICE>"),
                 qPrintable(help));
        break;
    case Spoken::Polish:
        // The program's own description reads the same as in the Original case. What tells the two
        // apart is Qt's part: the heading and "[opcje]". The heading has letters outside ASCII,
        // hence the explicit UTF-8 decoding.
        QVERIFY2(help.startsWith(QString::fromUtf8("Sposób użycia: ")) &&
                     help.contains("[opcje] [PLIK]\n") &&
                     help.contains("Obsluga skanujacego dalmierza"),
                 qPrintable(help));
        break;
    }
}

// Each value selects one piece of setup in sonarscan(). BadOption serves two kinds of rows, told
// apart there by the expected text.
enum class Trouble { SilentBoard, BusyPort, BadOption, BadAddress, NotRfc2217 };
Q_DECLARE_METATYPE(Trouble)

void TestLanguage::sonarscan_data()
{
    QTest::addColumn<Trouble>("trouble");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("expected"); // "@" the device or address

    QTest::newRow("silent board, C")
        << Trouble::SilentBoard << "C"
        << "sonarscan: @: brak odpowiedzi na inicjacje; Podlacz urzadzenie\n"
           "sonarscan: Powod: plytka nie wyslala ani jednego bajtu\n";
    QTest::newRow("silent board, en_US")
        << Trouble::SilentBoard << "en_US.UTF-8"
        << "sonarscan: @: no answer to the handshake; connect the device\n"
           "sonarscan: Reason: the board sent not a single byte\n";
    // %1 stands for the process holding the port. That is this test itself, since it opens the
    // port in its own process.
    QTest::newRow("busy port, C")
        << Trouble::BusyPort << "C"
        << "sonarscan: Nie mozna otworzyc portu @\n"
           "sonarscan: Powod: @ jest uzywane przez inny program (PID %1)\n";
    QTest::newRow("busy port, en_US")
        << Trouble::BusyPort << "en_US.UTF-8"
        << "sonarscan: Cannot open the port @\n"
           "sonarscan: Reason: @ is in use by another program (PID %1)\n";
    // 7 lies below the accepted range of 40 to 180, and the message has to quote it back.
    QTest::newRow("bad option, C") << Trouble::BadOption << "C"
                                   << "sonarscan: --width przyjmuje liczbe od 40 do 180, nie \"7\" "
                                      "(zobacz sonarscan --help)\n";
    QTest::newRow("bad option, en_US")
        << Trouble::BadOption << "en_US.UTF-8"
        << "sonarscan: --width takes a number from 40 to 180, not \"7\" (see sonarscan --help)\n";
    // The sentence about the unknown option is Qt's own and stays English in the C locale; only
    // the hint in brackets is the program's.
    QTest::newRow("unknown option, C")
        << Trouble::BadOption << "C"
        << "sonarscan: Unknown option 'bogus'. (zobacz sonarscan --help)\n";
    QTest::newRow("unknown option, en_US")
        << Trouble::BadOption << "en_US.UTF-8"
        << "sonarscan: Unknown option 'bogus'. (see sonarscan --help)\n";
    QTest::newRow("address without a port, C")
        << Trouble::BadAddress << "C"
        << "sonarscan: @: brak :PORT po nazwie hosta (zobacz sonarscan --help)\n";
    QTest::newRow("address without a port, en_US")
        << Trouble::BadAddress << "en_US.UTF-8"
        << "sonarscan: @: no :PORT after the host name (see sonarscan --help)\n";
    // A board served as raw TCP, addressed as RFC 2217: no telnet answers.
    QTest::newRow("not RFC 2217, C")
        << Trouble::NotRfc2217 << "C"
        << "sonarscan: Nie mozna otworzyc portu @\n"
           "sonarscan: Powod: @: zdalny port nie odpowiedzial na RFC 2217\n";
    QTest::newRow("not RFC 2217, en_US")
        << Trouble::NotRfc2217 << "en_US.UTF-8"
        << "sonarscan: Cannot open the port @\n"
           "sonarscan: Reason: @: the remote port did not answer RFC 2217\n";
}

// The scanner's troubles, word for word: in C as they have always been, in
// English with not one Polish word.
void TestLanguage::sonarscan()
{
    QFETCH(Trouble, trouble);
    QFETCH(QString, lang);
    QFETCH(QString, expected);

    BoardEmulator board;
    QVERIFY(board.start());
    BoardProcess listening(QStringLiteral(SONARBOARD));
    QString device = board.portName();
    // A host name with no :PORT after it, so the address is refused for its form.
    if (trouble == Trouble::BadAddress)
        device = QStringLiteral("tcp://pi");
    if (trouble == Trouble::NotRfc2217) {
        // Port 0 leaves the choice of a free port to the system, which is why the address has to
        // be asked for afterwards.
        QVERIFY(!listening.start({"--listen", "0"}).isEmpty());
        const QString address = listening.listeningAddress();
        QVERIFY2(!address.isEmpty(), qPrintable(listening.output()));
        // Only the scheme changes: host and port still lead to the raw TCP server, which does not
        // speak the protocol the new scheme promises.
        device = QString(address).replace("tcp://", "rfc2217://");
    }
    // Declared at function level so that a port opened below stays held while the scanner runs. In
    // the other cases it is never opened.
    BoardLink holder;
    QStringList arguments = {"--port", device, "--shots", "1", "--boot-wait", "0"};
    if (trouble == Trouble::SilentBoard)
        board.setFault(BoardEmulator::Fault::Silent);
    if (trouble == Trouble::BusyPort)
        QVERIFY(holder.open(board.portName()).opened);
    // The expected text decides which option is passed: rows that mention "bogus" get "--bogus 7",
    // the others "--width 7".
    if (trouble == Trouble::BadOption)
        arguments << (expected.contains("bogus") ? "--bogus" : "--width") << "7";
    // Removed with everything in it when the test ends, so a CSV file the scanner may write leaves
    // nothing behind.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    arguments << "--csv" << dir.filePath("scan.csv");

    // LC_ALL and LANGUAGE are empty and therefore unset, as is LC_MESSAGES by default, so LANG
    // alone picks the language.
    const QString shown = run(QStringLiteral(SONARSCAN), arguments, "", lang, "");
    // "@" becomes the device first, then %1 the process id: with id 4321, "(PID %1)" turns into
    // "(PID 4321)". In rows without %1, arg() leaves the text as it is and merely logs a warning.
    QCOMPARE(shown, expected.replace("@", device).arg(QCoreApplication::applicationPid()));
}

// No display is needed here, as the programs under test run as separate processes.
QTEST_GUILESS_MAIN(TestLanguage)
#include "tst_language.moc"
