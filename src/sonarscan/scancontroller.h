// SPDX-License-Identifier: MIT
#ifndef SCANCONTROLLER_H
#define SCANCONTROLLER_H

#include "boardemulator.h"
#include "csvoutput.h"
#include "guardzone.h"
#include "progressline.h"
#include "scanoptions.h"
#include "shotcontroller.h"

#include <QElapsedTimer>
#include <QObject>

#include <csignal>
#include <memory>
#include <optional>
#include <vector>

class ScanPicture;

// Carries out one scan: opens the device (or starts the demo board), greets
// the board, then has the shot controller take the shots as the window's
// series and "Jeden" do, writing each as it is taken. The exit status tells
// how it went.
class ScanController : public QObject
{
    Q_OBJECT

public:
    enum Status {
        Complete = 0,
        DeviceFailed = 1, // cannot open, no handshake, lost or silent mid-scan
        MissingReplies = 3,
        OutputFailed = 4,
        ZoneEntered = 5,              // --zone was entered; outranks MissingReplies
        ReaderClosed = 128 + SIGPIPE, // standard output's reader has gone, as after "| head"
    };

    explicit ScanController(const ScanSettings &settings, QObject *parent = nullptr);
    ~ScanController() override;

    // Everything before the first shot; false when the program is to end
    // with exitCode() at once.
    bool prepare();
    // The first shot now, the rest from the event loop; finished() at the end.
    void start();
    // A stop signal: the scan ends after the shot in hand, the servo where it is.
    void interrupt(int signalNumber);
    int exitCode() const { return status; }

signals:
    void finished(int exitCode);

private:
    bool startDemoBoard();
    bool openDevice(const QString &device);
    void record(const Shot &shot);
    void watchZone(const RecordingRow &row);
    void seriesEnded(ShotController::SeriesEnd why);
    QString failedShots() const;
    bool openOutputs();
    void discardOutputs();
    void writeRepliesLine();
    void writeFailed(CsvOutput &output);
    bool finishOutputs();
    void end(int exitStatus, const QString &message = QString());
    void say(const QString &message);
    static QString outputFault(const CsvOutput &output);
    static bool outranked(int exitStatus);

    ScanSettings settings;
    // Declared before the controller so that the board outlives the port talking to it.
    BoardEmulator demoBoard;
    ShotController controller;
    CsvOutput csv;
    CsvOutput json{CsvOutput::Format::JsonLines};
    std::vector<CsvOutput *> outputs; // those asked for, CSV first
    const CsvOutput *failedOutput = nullptr;
    std::unique_ptr<ScanPicture> picture;
    std::optional<ZoneWatch> zone;
    ProgressLine progress;
    QElapsedTimer sinceFirstShot;
    int shotsDone = 0;
    int unanswered = 0;     // shots whose measurement got no reply
    int unacknowledged = 0; // shots whose servo move went unacknowledged
    int failed = 0;         // shots with either
    int status = Complete;
    bool ended = false;
};

#endif // SCANCONTROLLER_H
