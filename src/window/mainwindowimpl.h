// SPDX-License-Identifier: MIT
#ifndef MAINWINDOWIMPL_H
#define MAINWINDOWIMPL_H

#include "addressactions.h"
#include "boardlink.h"
#include "recordingactions.h"
#include "shotcontroller.h"
#include "ui_mainwindow.h"

#include <QByteArray>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <memory>

class CalibrationActions;
class CursorReadout;
class DistanceDisplay;
class FirstRunHint;
class GuardZoneActions;
class PortList;
class RecentRecordings;
class Recorder;
class ReplayBar;
class ReplayPlayer;
struct RecordingRow;
class StatusReadout;
class TrailActions;
class WindowLayout;

// The program's one window. Its shots are taken by the shot controller, which
// it wires to the widgets: its slots hand the controller the user's commands
// and return when the exchanges are over, and it drives the sonar view
// through its signals. The recordings of the "Plik" menu and the distances
// under the view are handled by classes of their own, which it wires in too.
class MainWindowImpl : public QMainWindow, public Ui::MainWindow
{
    Q_OBJECT

public:
    // Asks for the name of a file to save, an image or a copy of a recording;
    // the parameters are those of QFileDialog::getSaveFileName.
    using SaveFileDialog = RecordingActions::FileDialog;
    // Asks for a file to open, with the parameters of QFileDialog::getOpenFileName.
    using OpenFileDialog = RecordingActions::FileDialog;
    // Shows a folder in the desktop's file manager, as QDesktopServices::openUrl.
    using UrlOpener = RecordingActions::UrlOpener;

    explicit MainWindowImpl(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~MainWindowImpl() override;

    // The view's options as the user sets them: "siatka", "ograniczenie roznicy",
    // "widziany zakres kata" and the sector's width.
    struct ViewOptions
    {
        bool grid = false;
        bool differenceLimit = false;
        bool sector = false;
        int sectorWidth = 0;
    };
    ViewOptions viewOptions() const;
    // Through the widgets, so that the view and the sweep follow as they do a
    // user's change.
    void setViewOptions(const ViewOptions &options);

    // The last request frame written, or being written, to the board.
    const QByteArray &lastRequest() const { return controller->lastRequest(); }
    // The board's frames spoken by hand, on the controller's line: one request,
    // the checksum test of a reply, and the raw reply to the last request.
    void wyslij(unsigned char command, unsigned char argument);
    bool spr_sume(QByteArray reply);
    QByteArray odbierz();
    void setSaveFileDialog(SaveFileDialog dialog);
    void setOpenFileDialog(OpenFileDialog dialog);
    void setUrlOpener(UrlOpener opener);
    // Shots are recorded into this folder from now on; empty turns recording
    // off, as it is in a new window.
    void setRecordingFolder(const QString &folder);
    Recorder *recorder() const { return controller->recorder(); }
    ShotController *shotController() const { return controller; }
    ReplayPlayer *replayPlayer() const { return player; }
    // "Polacz z adresem..." and the addresses it remembers.
    AddressActions *addressActions() const { return addresses; }
    // Shows a recording as its shots drew it. False, with the fault in the log
    // and nothing else changed, when the file cannot be read.
    bool openRecording(const QString &fileName);
    // Selects the device in the port list, adding it when missing, just as a
    // user's choice would. A description becomes the entry's tooltip.
    void choosePort(const QString &device, const QString &description = QString());
    // Shows the device chosen without opening it, so that nothing is sent
    // before the user asks: "Polacz" opens it.
    void preselectPort(const QString &device);
    // The pseudo-terminal of the built-in emulated board: its recordings say so.
    void setDemoDevice(const QString &terminal);
    // The device last opened, "demo" for the emulated board; empty before any.
    QString lastDevice() const;
    // The emulated board could not be started, for `reason`.
    void reportDemoFailure(const QString &reason);
    // "Pingi na strzal:": one of 1, 3, 5 and 9, as chosen in the "Pomiar" menu.
    void setPingsPerShot(int pings);
    int pingsPerShot() const { return controller->pingsPerShot(); }
    // "Plik" > "Ostatnie nagrania", the newest first.
    QStringList recentRecordings() const;
    void setRecentRecordings(const QStringList &files);
    // The temperature, the servo offset and reversal of the "Pomiar" menu.
    CalibrationActions *calibrationActions() const { return calibration; }
    // "Strefa ochronna...": the zone watched over the live shots.
    GuardZoneActions *guardZoneActions() const { return zones; }
    // How long the echoes stay and how they are coloured, of the "Widok" menu.
    TrailActions *trailActions() const { return trails; }
    // What lies under the cursor on the view, and what the ruler measures.
    CursorReadout *cursorReadoutLabel() const { return cursorReadout; }
    // No larger than the free area of its screen, so that nothing is off it,
    // as a new window starts.
    void fitToScreen();
    // How much wider than the form's the control column with the log is.
    int columnSplit() const;
    void setColumnSplit(int pixels);

signals:
    void rysuj_sonar(int);
    void rysuj_punkt(int, int);
    void zapisz(QString fileName);
    // The port list's last entry, the emulated board, was chosen.
    void demoChosen();

public slots:
    void closePort();
    void openPort();
    void pomiar();
    void pomiar_stop();
    void pomiar1();
    void zmien_kat();
    void ogr_obszar(int kat);
    void exportplikPNG();
    void czy_ogr_serwa_widzialny(int stan);
    void ustawPort(QString nazwa);

private slots:
    void exportPointCloud();
    void reportExportFailure(const QString &fileName, const QString &reason);
    void handleDeviceLost();
    void openAddress(const QString &address);
    void reportRecordingFailure(const QString &reason);
    void reportRecordingStarted(const QString &fileName);

private:
    void connectSignals();
    void scrollBelowLayout();
    void explainOpenFailure(const BoardLink::OpenResult &result);
    void reportPortOpened();
    void log(const QString &text);
    void showStatus(const QString &text);

    bool inicjuj();
    bool ustaw_kat(unsigned char angle);

    bool askForPort();
    void showShot(const Shot &shot);
    void wyswietl_wyniki(int lewy, int prawy);
    void showReplayedResult(const RecordingRow *distances, bool stale);
    void useCalibration(const Calibration &unit);
    void handleSeriesEnd(ShotController::SeriesEnd why);
    void showTitle(const QString &subject);
    void lockSweepControls();
    void unlockSweepControls();

    QString exportFileName;
    ShotController *controller = nullptr;
    RecordingActions *recordings = nullptr;
    CalibrationActions *calibration = nullptr;
    GuardZoneActions *zones = nullptr;
    TrailActions *trails = nullptr;
    AddressActions *addresses = nullptr;
    std::unique_ptr<DistanceDisplay> distanceDisplay;
    PortList *portList = nullptr;
    StatusReadout *readout = nullptr;
    CursorReadout *cursorReadout = nullptr;
    QString demoTerminal;
    QString openedDevice;
    ReplayPlayer *player = nullptr;
    ReplayBar *replayBar = nullptr;
    FirstRunHint *hint = nullptr;
    RecentRecordings *recent = nullptr;
    WindowLayout *layout = nullptr;
};

#endif // MAINWINDOWIMPL_H
