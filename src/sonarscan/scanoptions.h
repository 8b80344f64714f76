// SPDX-License-Identifier: MIT
#ifndef SCANOPTIONS_H
#define SCANOPTIONS_H

#include "calibration.h"
#include "guardzone.h"
#include "sonarscene.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// What one sonarscan run is to do, as read from its command line.
struct ScanSettings
{
    QString device;    // --port, as the serial port is to open it
    bool demo = false; // --demo: the emulated board instead of a device
    QString sceneFile; // --scene, with --demo only; empty: the demo room
    bool sweep = true; // false: --shots single shots at --angle
    int width = 180;   // sector of the sweep, and of --sector, in degrees
    int shots = 0;
    int angle = 90;
    int intervalMs = 20;   // pause after each shot's exchanges
    int pings = 1;         // measurements per shot, their median shown
    int bootWaitMs = 2500; // a board silent since the open is greeted again this long
    QString csvFile;       // "-": standard output; empty: no recording
    QString jsonFile;      // --json: the shots as JSON Lines, "-": standard output
    QString pngFile;
    // --size: of the --png image and the --frames, the picture fitted to it
    // as the window's view fits its own.
    QSize pictureSize = SonarViewSize;
    // --persistence, --colours: how long the echoes of the pictures stay and
    // how they are coloured, as the window's "Widok" menu sets them.
    Trails trails;
    QString traceFile;   // the line's trace, "-": standard error; empty: none
    bool grid = false;   // the window's check boxes: "siatka:",
    bool sector = false; // "widziany zakres kata",
    bool filter = true;  // "ograniczenie roznicy"
    bool quiet = false;
    QString fromFile;  // --from: a recording drawn instead of a scan
    int upto = 0;      // --upto: its shots drawn; 0: all
    QString framesDir; // --frames: a picture after every shot, in here
    QString plyFile;   // --ply: the echoes drawn as a point cloud
    // --temperature, --servo-offset, --servo-reversed: how the scan's shots
    // are placed; a recording drawn keeps its own.
    Calibration calibration;
    // --zone: entries and exits told on standard error, and the exit status.
    std::optional<GuardZone> zone;

    // What the scan was asked to do, as the first line of --json gives it.
    QJsonObject asJson() const;

    // Shots the scan takes: a sweep of width w ends after 2 w steps.
    int totalShots() const { return sweep ? 2 * width + 1 : shots; }
};

// Reads sonarscan's command line. --help and --version end the process
// there, as QCommandLineParser does; anything that cannot be carried out is a
// usage error, told in one line with a pointer to --help.
class ScanOptions
{
    Q_DECLARE_TR_FUNCTIONS(ScanOptions)

public:
    static constexpr int UsageError = 2;
    // The largest side of --size: a batch of frames holds an image of that
    // size for every core.
    static constexpr int MaxPictureSide = 4096;

    ScanOptions();

    // False when the program is to end with UsageError.
    bool parse(const QStringList &arguments);
    const ScanSettings &settings() const { return values; }

private:
    void addOptions();
    bool readDevice();
    bool readShots();
    bool readOutputs();
    bool readRecording();
    bool readCalibration();
    bool readZone();
    bool readNumber(const QString &name, int least, int most, int *value);
    bool readSize();
    bool readTrails();
    bool refuse(const QString &message);

    QCommandLineParser parser;
    ScanSettings values;
};

#endif // SCANOPTIONS_H
