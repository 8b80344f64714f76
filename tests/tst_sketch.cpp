// SPDX-License-Identifier: MIT
// The firmware as an Arduino sketch, built by arduino-mk from the same C
// sources as the CMake build, run in avrboard beside that build: a builder who
// flashes it from the Arduino IDE gets the board the programs are tested with.
#include "boardprocess.h"
#include "protocol.h"
#include "rawline.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What a firmware did in a short sweep: every reply on the line, and the
// servo's pulse widths in the order it gave them (how many pulses of each
// depends on how fast the host asked).
struct Sweep
{
    QByteArray replies;
    QStringList pulses;
};

// The window's sweep of a 10 degree sector: one degree a step from straight
// ahead to one end, across to the other and back.
QList<int> sweepAngles()
{
    QList<int> angles;
    for (int angle = 90; angle <= 95; ++angle)
        angles << angle;
    for (int angle = 94; angle >= 85; --angle)
        angles << angle;
    for (int angle = 86; angle <= 90; ++angle)
        angles << angle;
    return angles;
}

} // namespace

class tst_Sketch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void answersAsTheCmakeBuild();

private:
    Sweep sweep(const QString &firmware);

    QTemporaryDir dir;
};

void tst_Sketch::initTestCase()
{
    QVERIFY(dir.isValid());
}

Sweep tst_Sketch::sweep(const QString &firmware)
{
    const QString log = dir.filePath(QStringLiteral("pins.log"));
    BoardProcess avr(QStringLiteral(AVRBOARD));
    const QString device = avr.start({"--fast", "--pin-log", log, firmware});
    if (device.isEmpty()) {
        qWarning("%s", qPrintable(avr.output()));
        return {};
    }
    RawLine line;
    if (!line.open(device))
        return {};
    Sweep done;
    const auto exchange = [&](quint8 command, int argument) {
        line.write(protocol::request(command, quint8(argument)));
        done.replies += line.read(protocol::ReplySize, 3000);
    };
    exchange(CMD_INIT, 0);
    for (const int angle : sweepAngles()) {
        exchange(CMD_SERVO, angle);
        exchange(CMD_MEASURE, 0);
    }
    avr.stop();

    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return done;
    static const QRegularExpression pulse(QStringLiteral(" pulse ([0-9.]+) us"));
    while (!file.atEnd()) {
        const QRegularExpressionMatch match = pulse.match(QString::fromUtf8(file.readLine()));
        if (match.hasMatch() && (done.pulses.isEmpty() || done.pulses.last() != match.captured(1)))
            done.pulses << match.captured(1);
    }
    return done;
}

// The same bytes on the line, reply for reply, and the same pulses on D9.
void tst_Sketch::answersAsTheCmakeBuild()
{
    const Sweep built = sweep(QStringLiteral(FIRMWARE_HEX));
    const Sweep sketch = sweep(QStringLiteral(FIRMWARE_SKETCH));
    const qsizetype replies = 1 + 2 * sweepAngles().size();
    QCOMPARE(built.replies.size(), replies * protocol::ReplySize);
    // 90 degrees from the start, then a new width at every step after the
    // first, which is 90 too.
    QCOMPARE(built.pulses.size(), sweepAngles().size());
    for (qsizetype i = 0; i < replies; ++i) {
        const qsizetype at = i * protocol::ReplySize;
        QVERIFY2(sketch.replies.mid(at, protocol::ReplySize) ==
                     built.replies.mid(at, protocol::ReplySize),
                 qPrintable(QStringLiteral("reply %1: sketch %2, CMake build %3")
                                .arg(i)
                                .arg(sketch.replies.mid(at, protocol::ReplySize).toHex(' '),
                                     built.replies.mid(at, protocol::ReplySize).toHex(' '))));
    }
    QCOMPARE(sketch.replies.size(), built.replies.size());
    QCOMPARE(sketch.pulses, built.pulses);
}

QTEST_GUILESS_MAIN(tst_Sketch)
#include "tst_sketch.moc"
