// SPDX-License-Identifier: MIT
#include "scancontroller.h"

#include "linkmessages.h"
#include "recorder.h"
#include "scanpicture.h"
#include "scene.h"
#include "signalwatcher.h"
#include "wholefile.h"
#include "zonemessages.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <cstdio>

ScanController::ScanController(const ScanSettings &scanSettings, QObject *parent)
    : QObject(parent), settings(scanSettings),
      progress(scanSettings.totalShots(), !scanSettings.quiet)
{
    // The scan's own CSV is its recording; the controller's recorder stays off.
    controller.setPrecisePacing(true);
    controller.setInterval(settings.intervalMs);
    controller.setPingsPerShot(settings.pings);
    controller.setCalibration(settings.calibration);
    controller.setFilterSource([filter = settings.filter] { return filter; });
    connect(&controller, &ShotController::message, this, &ScanController::say);
    connect(&controller, &ShotController::shotTaken, this, &ScanController::record);
    connect(&controller, &ShotController::seriesEnded, this, &ScanController::seriesEnded);
    connect(&controller, &ShotController::measurementCheckingStarted, this, [this] {
        if (!ended)
            writeRepliesLine();
    });
    controller.setBootWait(settings.bootWaitMs);
    controller.setCancelCheck([] { return SignalWatcher::caughtSignal() != 0; });
    // Told already as the controller's message.
    connect(&controller, &ShotController::traceFailed, this, [this] { end(OutputFailed); });
    connect(&controller, &ShotController::deviceLost, this, [this] {
        end(DeviceFailed, tr("Urzadzenie odlaczone po %1 z %2 strzalow")
                              .arg(shotsDone)
                              .arg(settings.totalShots()));
    });
    if (settings.zone)
        zone.emplace(*settings.zone);
    if (!settings.pngFile.isEmpty()) {
        picture = std::make_unique<ScanPicture>(settings);
        connect(&controller, &ShotController::servoAcknowledged, this,
                [this](int angle) { picture->setAngle(angle); });
    }
}

ScanController::~ScanController() = default;

bool ScanController::prepare()
{
    // A file that cannot be written is found before the board is touched.
    QString reason;
    if (picture && !canWriteWholeFile(pngFileName(settings.pngFile), &reason)) {
        status = OutputFailed;
        say(tr("Nie mozna zapisac pliku %1: %2").arg(pngFileName(settings.pngFile), reason));
        return false;
    }
    // The trace before the rows' new files: a FIFO's reader is waited for a
    // moment, and nothing may be left beside them meanwhile.
    QString traceError;
    if (!settings.traceFile.isEmpty() && !controller.traceTo(settings.traceFile, &traceError)) {
        if (SignalWatcher::caughtSignal() != 0) {
            interrupt(SignalWatcher::caughtSignal());
            return false;
        }
        status = OutputFailed;
        say(tr("Nie mozna zapisac sladu %1").arg(traceError));
        return false;
    }
    if (!openOutputs())
        return false;
    if (settings.demo && !startDemoBoard()) {
        discardOutputs();
        return false;
    }
    if (!openDevice(settings.demo ? demoBoard.portName() : settings.device)) {
        discardOutputs();
        return false;
    }
    return true;
}

bool ScanController::openOutputs()
{
    const std::pair<QString, CsvOutput *> asked[] = {{settings.csvFile, &csv},
                                                     {settings.jsonFile, &json}};
    for (const auto &[file, output] : asked) {
        if (file.isEmpty())
            continue;
        if (!output->open(file)) {
            status = OutputFailed;
            say(outputFault(*output));
            discardOutputs();
            return false;
        }
        outputs.push_back(output);
    }
    return true;
}

void ScanController::discardOutputs()
{
    for (CsvOutput *output : outputs)
        output->discard();
    outputs.clear();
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
        say(tr("symulowana plytka: %1").arg(demoBoard.errorString()));
        return false;
    }
    return true;
}

bool ScanController::openDevice(const QString &device)
{
    const BoardLink::OpenResult opened = controller.open(device);
    if (!opened.opened) {
        status = DeviceFailed;
        say(tr("Nie mozna otworzyc portu %1").arg(device));
        for (const QString &line : LinkMessages::openFailure(opened))
            say(line);
        return false;
    }
    const QVersionNumber firmware = controller.initialise();
    // A stop signal heard while the board was greeted ends the scan there,
    // whether or not the greeting's reply came just after it: nothing was
    // taken, and the earlier file stays.
    if (controller.handshakeCancelled() || SignalWatcher::caughtSignal() != 0) {
        status = 128 + SignalWatcher::caughtSignal();
        say(tr("przerwano po 0 z %1 strzalow").arg(settings.totalShots()));
        return false;
    }
    if (firmware.isNull()) {
        status = DeviceFailed;
        say(tr("%1: brak odpowiedzi na inicjacje; Podlacz urzadzenie").arg(device));
        say(controller.failureReason());
        return false;
    }
    if (const QString restart = controller.restartReport(); !restart.isEmpty())
        say(restart);
    RecordingMetadata metadata;
    metadata.device = settings.demo ? demoDevice(device) : device;
    metadata.firmware = firmware.toString();
    metadata.started = RecordingWriter::formatStartTime(QDateTime::currentDateTime());
    metadata.calibration = settings.calibration;
    for (CsvOutput *output : outputs) {
        if (!output->writeHeader(metadata, settings.asJson())) {
            if (output->cancelled()) {
                interrupt(SignalWatcher::caughtSignal());
                return false;
            }
            status = output->readerClosed() ? ReaderClosed : OutputFailed;
            if (status == OutputFailed)
                say(outputFault(*output));
            return false;
        }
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
    if (settings.sweep)
        controller.startSeries(settings.width);
    else
        controller.startShots(settings.angle, settings.shots);
}

void ScanController::interrupt(int signalNumber)
{
    end(128 + signalNumber,
        tr("przerwano po %1 z %2 strzalow").arg(shotsDone).arg(settings.totalShots()));
}

// The row the window's recording takes, at the angle the view holds.
void ScanController::record(const Shot &shot)
{
    ++shotsDone;
    unanswered += !shot.answered;
    unacknowledged += !shot.servoAcknowledged;
    failed += !shot.answered || !shot.servoAcknowledged;
    if (!sinceFirstShot.isValid())
        sinceFirstShot.start();
    if (zone)
        watchZone(shot.row);
    RecordingRow row = shot.row;
    row.timeMs = shotsDone == 1 ? 0 : sinceFirstShot.elapsed();
    if (shot.plottable() && picture)
        picture->addMeasurement(shot.left, shot.right, row.timeMs);
    // Rows on the terminal that shows the progress line start on a line of their own.
    if (settings.csvFile == QLatin1String("-") || settings.jsonFile == QLatin1String("-"))
        progress.clear();
    for (CsvOutput *output : outputs) {
        if (!output->writeRow(row)) {
            writeFailed(*output);
            return;
        }
    }
    progress.update(shotsDone);
}

void ScanController::watchZone(const RecordingRow &row)
{
    const QString line =
        ZoneMessages::change(zone->take(row, settings.calibration), *zone, shotsDone);
    if (!line.isEmpty())
        say(line);
}

// A board that stopped answering has had its reason told already. An entry
// into the zone is what a watching script waits for: it outranks shots
// without a reply, whose count is told all the same.
void ScanController::seriesEnded(ShotController::SeriesEnd why)
{
    if (why == ShotController::SeriesEnd::BoardSilent)
        end(DeviceFailed);
    else if (why == ShotController::SeriesEnd::Complete)
        end(zone && zone->entries() > 0 ? ZoneEntered : (failed > 0 ? MissingReplies : Complete),
            failedShots());
}

QString ScanController::failedShots() const
{
    if (failed == 0)
        return {};
    if (unacknowledged == 0)
        return tr("%1 z %2 strzalow bez odpowiedzi").arg(unanswered).arg(shotsDone);
    return tr("%1 z %2 strzalow nieudanych: %3 bez odpowiedzi, %4 bez potwierdzenia "
              "ruchu serwa")
        .arg(failed)
        .arg(shotsDone)
        .arg(unanswered)
        .arg(unacknowledged);
}

// A failed write outranks missing replies, an entered zone and a reader gone
// from the pipe, but not the status that names the scan's own end.
bool ScanController::outranked(int exitStatus)
{
    return exitStatus == Complete || exitStatus == MissingReplies || exitStatus == ZoneEntered ||
           exitStatus == ReaderClosed;
}

// Rows so far are put in place and the picture saved whatever ended the scan.
void ScanController::end(int exitStatus, const QString &message)
{
    if (ended)
        return;
    ended = true;
    controller.stop();
    progress.finish();
    status = exitStatus;
    if (!message.isEmpty())
        say(message);
    if (!finishOutputs()) {
        say(outputFault(*failedOutput));
        if (outranked(status))
            status = OutputFailed;
    }
    if (picture && !picture->save(settings.pngFile)) {
        say(picture->errorString());
        if (outranked(status))
            status = OutputFailed;
    }
    controller.close();
    emit finished(status);
}

// As the window's recordings: "checked" from the shot that showed it, or
// "unchecked" at the end (finishOutputs()).
void ScanController::writeRepliesLine()
{
    for (CsvOutput *output : outputs) {
        if (!output->writeRepliesLine(true)) {
            writeFailed(*output);
            return;
        }
    }
}

// A recording with a hole in it is no recording: the earlier file stays, and
// the other output keeps its rows. A reader gone from the pipe is told
// nothing: it has what it wanted. A reader that stopped reading has the rows
// it took when a stop signal ends the wait.
void ScanController::writeFailed(CsvOutput &output)
{
    outputs.erase(std::find(outputs.begin(), outputs.end(), &output));
    if (output.cancelled()) {
        interrupt(SignalWatcher::caughtSignal());
        return;
    }
    output.discard();
    if (output.readerClosed())
        end(ReaderClosed);
    else
        end(OutputFailed, outputFault(output));
}

// The replies line the recording ends with, then the rows put in place. A
// reader that stopped reading misses the line: the stop signal ended the wait.
bool ScanController::finishOutputs()
{
    const bool checked = controller.measurementRepliesChecked();
    for (CsvOutput *output : outputs) {
        const bool lineWritten = checked || output->writeRepliesLine(false);
        if (!lineWritten && output->cancelled())
            continue;
        if (!lineWritten || !output->finish()) {
            failedOutput = output;
            return false;
        }
    }
    return true;
}

QString ScanController::outputFault(const CsvOutput &output)
{
    return tr("Nie mozna zapisac pliku %1").arg(output.errorString());
}

void ScanController::say(const QString &message)
{
    progress.clear();
    std::fprintf(stderr, "sonarscan: %s\n", qPrintable(message));
    std::fflush(stderr);
}
