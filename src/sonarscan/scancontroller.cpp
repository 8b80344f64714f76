// SPDX-License-Identifier: MIT
#include "scancontroller.h"

#include "protocol.h"
#include "scanpicture.h"
#include "scene.h"
#include "wholefile.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>
#include <thread>

ScanController::ScanController(const ScanSettings &scanSettings, QObject *parent)
    : QObject(parent), settings(scanSettings),
      progress(scanSettings.totalShots(), !scanSettings.quiet), path(scanSettings.width)
{
    pace.setSingleShot(true);
    // The event loop wakes up to a millisecond late, a third of a second over
    // a sweep: it wakes a millisecond early and the rest is slept exactly.
    pace.setInterval(qMax(0, settings.intervalMs - 1));
    pace.setTimerType(Qt::PreciseTimer);
    connect(&pace, &QTimer::timeout, this, [this] {
        std::this_thread::sleep_until(nextShot);
        shoot();
    });
    connect(&link, &BoardLink::message, this, &ScanController::say);
    link.setBootWait(settings.bootWaitMs);
    link.setCancelCheck([this] { return pendingSignal() != 0; });
    if (!settings.pngFile.isEmpty())
        picture = std::make_unique<ScanPicture>(settings);
}

ScanController::~ScanController() = default;

bool ScanController::prepare()
{
    // A file that cannot be written is found before the board is touched.
    QString reason;
    if (picture && !canWriteWholeFile(pngFileName(settings.pngFile), &reason)) {
        status = OutputFailed;
        say(QStringLiteral("Nie mozna zapisac pliku %1: %2")
                .arg(pngFileName(settings.pngFile), reason));
        return false;
    }
    if (!settings.csvFile.isEmpty() && !csv.open(settings.csvFile)) {
        status = OutputFailed;
        say(csvFault());
        return false;
    }
    QString traceError;
    if (!settings.traceFile.isEmpty() && !link.traceTo(settings.traceFile, &traceError)) {
        status = OutputFailed;
        say(QStringLiteral("Nie mozna zapisac sladu %1").arg(traceError));
        csv.discard();
        return false;
    }
    if (settings.demo && !startDemoBoard()) {
        csv.discard();
        return false;
    }
    if (!openDevice(settings.demo ? demoBoard.portName() : settings.device)) {
        csv.discard();
        return false;
    }
    return true;
}

bool ScanController::startDemoBoard()
{
    Scene scene = Scene::defaultRoom();
    QString error;
    if (!settings.sceneFile.isEmpty()) {
        scene = Scene();
        if (!scene.load(settings.sceneFile, &error)) {
            status = ScanOptions::UsageError;
            say(error);
            return false;
        }
    }
    demoBoard.setScene(scene);
    if (!demoBoard.start()) {
        status = DeviceFailed;
        say(QStringLiteral("symulowana plytka: %1").arg(demoBoard.errorString()));
        return false;
    }
    return true;
}

bool ScanController::openDevice(const QString &device)
{
    const BoardLink::OpenResult opened = link.open(device);
    if (!opened.opened) {
        status = DeviceFailed;
        say(QStringLiteral("Nie mozna otworzyc portu %1").arg(device));
        for (const QString &line : opened.explanation())
            say(line);
        return false;
    }
    const QVersionNumber firmware = link.initialise();
    if (link.handshakeCancelled()) {
        status = 128 + pendingSignal();
        say(QStringLiteral("przerwano po 0 z %1 strzalow").arg(settings.totalShots()));
        return false;
    }
    if (firmware.isNull()) {
        status = DeviceFailed;
        say(QStringLiteral("%1: brak odpowiedzi na inicjacje; Podlacz urzadzenie").arg(device));
        say(link.failureReason());
        return false;
    }
    RecordingMetadata metadata;
    metadata.device = settings.demo ? demoDevice(device) : device;
    metadata.firmware = firmware.toString();
    metadata.started = RecordingWriter::formatStartTime(QDateTime::currentDateTime());
    if (!settings.csvFile.isEmpty() && !csv.writeHeader(metadata)) {
        status = csv.readerClosed() ? ReaderClosed : OutputFailed;
        if (status == OutputFailed)
            say(csvFault());
        return false;
    }
    return true;
}

void ScanController::start()
{
    // A Ctrl-C taken during the handshake waits in the event loop behind this
    // call: it is heard before the servo moves.
    QCoreApplication::processEvents();
    if (ended)
        return;
    progress.start();
    shoot();
}

void ScanController::interrupt(int signalNumber)
{
    end(128 + signalNumber,
        QStringLiteral("przerwano po %1 z %2 strzalow").arg(shotsDone).arg(settings.totalShots()));
}

// As the window's series and "Jeden": the servo first, then the measurement
// wherever the servo is, even when the move was not acknowledged.
void ScanController::shoot()
{
    if (ended)
        return;
    const int angle = settings.sweep ? path.angle() : settings.angle;
    if (link.moveServo(static_cast<unsigned char>(angle))) {
        viewAngle = angle;
        if (picture)
            picture->setAngle(angle);
    }
    const QByteArray reply = link.isOpen() ? link.measure() : QByteArray();
    // The loss is the news, not the missing reply.
    if (!link.isOpen()) {
        end(DeviceFailed, QStringLiteral("Urzadzenie odlaczone po %1 z %2 strzalow")
                              .arg(shotsDone)
                              .arg(settings.totalShots()));
        return;
    }
    const bool last = ++shotsDone == settings.totalShots();
    // Started after the exchanges, so shots never overlap and keep their gap.
    if (!last)
        paceUp();
    record(reply);
    if (ended)
        return;
    progress.update(shotsDone);
    if (last) {
        end(unanswered > 0 ? MissingReplies : Complete,
            unanswered > 0
                ? QStringLiteral("%1 z %2 strzalow bez odpowiedzi").arg(unanswered).arg(shotsDone)
                : QString());
        return;
    }
    if (settings.sweep)
        path.advance();
}

void ScanController::paceUp()
{
    nextShot = std::chrono::steady_clock::now() + std::chrono::milliseconds(settings.intervalMs);
    pace.start();
}

// The row the window's recording takes: at the angle the view holds, with
// its difference test.
void ScanController::record(const QByteArray &reply)
{
    const bool answered = protocol::measurementAnswered(reply);
    if (!answered)
        ++unanswered;
    if (!sinceFirstShot.isValid())
        sinceFirstShot.start();
    const qint64 timeMs = shotsDone == 1 ? 0 : sinceFirstShot.elapsed();
    const int left = protocol::leftRange(reply);
    const int right = protocol::rightRange(reply);
    if (answered && picture)
        picture->addMeasurement(left, right);
    if (settings.csvFile.isEmpty())
        return;
    const RecordingRow row =
        answered ? RecordingRow::measurement(timeMs, viewAngle, left, right, settings.filter)
                 : RecordingRow::noReply(timeMs, viewAngle, settings.filter);
    // Rows on the terminal that shows the progress line start on a line of their own.
    if (settings.csvFile == QLatin1String("-"))
        progress.clear();
    if (!csv.writeRow(row)) {
        // A recording with a hole in it is no recording: the earlier file stays.
        csv.discard();
        // A reader gone from the pipe is told nothing: it has what it wanted.
        if (csv.readerClosed())
            end(ReaderClosed);
        else
            end(OutputFailed, csvFault());
    }
}

// Rows so far are put in place and the picture saved whatever ended the scan.
// A failed write outranks missing replies and a reader gone from the pipe, but
// keeps the status that names the scan's own end.
void ScanController::end(int exitStatus, const QString &message)
{
    if (ended)
        return;
    ended = true;
    pace.stop();
    progress.finish();
    status = exitStatus;
    if (!message.isEmpty())
        say(message);
    if (!settings.csvFile.isEmpty() && status != OutputFailed && !csv.finish()) {
        say(csvFault());
        if (status == Complete || status == MissingReplies || status == ReaderClosed)
            status = OutputFailed;
    }
    if (picture && !picture->save(settings.pngFile)) {
        say(picture->errorString());
        if (status == Complete || status == MissingReplies || status == ReaderClosed)
            status = OutputFailed;
    }
    link.close();
    emit finished(status);
}

QString ScanController::csvFault() const
{
    return QStringLiteral("Nie mozna zapisac pliku %1").arg(csv.errorString());
}

void ScanController::say(const QString &message)
{
    progress.clear();
    std::fprintf(stderr, "sonarscan: %s\n", qPrintable(message));
    std::fflush(stderr);
}
