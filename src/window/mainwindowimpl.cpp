// SPDX-License-Identifier: MIT
#include "mainwindowimpl.h"

#include "calibrationactions.h"
#include "cursorreadout.h"
#include "distancedisplay.h"
#include "echoposition.h"
#include "firstrunhint.h"
#include "guardzoneactions.h"
#include "imageexportdialog.h"
#include "linkmessages.h"
#include "pointcloud.h"
#include "portlist.h"
#include "protocol.h"
#include "recentrecordings.h"
#include "recorder.h"
#include "recordingrow.h"
#include "replaybar.h"
#include "replayplayer.h"
#include "statusreadout.h"
#include "trailactions.h"
#include "wholefile.h"
#include "windowlayout.h"

#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QWindow>

// Builds the window and carries commands and results between its widgets and the objects that do
// the work. A user's command reaches a slot, which first lets the controller put it off while an
// exchange is under way and then calls the controller. Results come back as signals that feed the
// log, the status bar, the distance labels and the sonar view. Live shots and replayed ones share
// the distance labels, each with its own calibration. The constructor makes the objects in order
// of need and connects them last.
MainWindowImpl::MainWindowImpl(QWidget *parent, Qt::WindowFlags flags) : QMainWindow(parent, flags)
{
    setupUi(this);
    layout = new WindowLayout(this, this);
    scrollBelowLayout();
    // Grown to the minimum first and cut to the screen afterwards, so that on a small display the
    // screen has the last word and the scroll area takes up the difference.
    resize(size().expandedTo(minimumSizeHint()));
    fitToScreen();
    // A line too long for the log breaks between words only.
    textEdit->setWordWrapMode(QTextOption::WordWrap);
    showTitle(QString());

    controller = new ShotController(this);
    // "Polacz" opens the named device before any choice.
    controller->setPortName(QStringLiteral("/dev/ttyUSB0"));
    controller->setResponsive(true);
    // Each shot 20 ms after the previous one's exchanges, not up to a
    // millisecond more as the event loop's coarse wake-up would have it.
    controller->setPrecisePacing(true);
    // The test the view has just used, so that the row says what the view made of the shot.
    controller->setFilterSource([this] { return widget->currentDifferenceLimit() != 0; });

    portList = new PortList(nrportu);
    readout = new StatusReadout(statusbar);
    cursorReadout = new CursorReadout(widget, statusbar);
    statusbar->addPermanentWidget(cursorReadout);
    statusbar->addPermanentWidget(readout);
    readout->followSeries(pomiar_seria, progressBar);
    toolBar->insertAction(actionDisconnect, actionConnect);
    // The recorder stays off until given a folder.
    player = new ReplayPlayer(
        widget, readout,
        [this](const RecordingRow *distances, bool stale) { showReplayedResult(distances, stale); },
        this);
    // Under the view, in the sweep's progress bar's place: no series runs
    // while a recording is replayed.
    replayBar = new ReplayBar(player->timeline(), progressBar);
    connect(layout, &WindowLayout::placed, replayBar, &ReplayBar::followReplaced);
    // Takes the controller and the player, so both have to exist by now.
    recordings = new RecordingActions(this, controller, player, actionWyczysc, actionZakoncz);
    calibration = new CalibrationActions(this, actionTemperatura, actionPrzesuniecieSerwa,
                                         actionSerwoOdwrocone);
    trails =
        new TrailActions(this,
                         {actionPoswiataWylaczona, actionPoswiata15s, actionPoswiata30s,
                          actionPoswiata1min, actionPoswiata3min, actionPoswiataDoWyczyszczenia},
                         {actionKolorZolty, actionKolorStrona, actionKolorWiek});
    addresses = new AddressActions(this);
    zones = new GuardZoneActions(this, actionStrefaOchronna, widget);
    // The player's callback above ends in showReplayedResult, which uses this pointer, so no
    // recording may be shown before this line has run.
    distanceDisplay =
        std::make_unique<DistanceDisplay>(progresL, label_lewy, progresR, label_prawy);
    hint = new FirstRunHint(widget);
    recent = new RecentRecordings(menuPlik, actionZapiszNagranie);
    // Last, because the connections name the objects made above: QObject::connect refuses a null
    // sender or receiver with no more than a warning, and recorder() goes through the controller.
    connectSignals();
}

// Defined here, where distancedisplay.h is included: the header only declares DistanceDisplay, and
// unique_ptr needs the complete type to delete it.
MainWindowImpl::~MainWindowImpl() = default;

void MainWindowImpl::setSaveFileDialog(SaveFileDialog dialog)
{
    recordings->setSaveFileDialog(std::move(dialog));
}

void MainWindowImpl::setOpenFileDialog(OpenFileDialog dialog)
{
    recordings->setOpenFileDialog(std::move(dialog));
}

void MainWindowImpl::setUrlOpener(UrlOpener opener)
{
    recordings->setUrlOpener(std::move(opener));
}

bool MainWindowImpl::openRecording(const QString &fileName)
{
    return recordings->open(fileName);
}

void MainWindowImpl::setRecordingFolder(const QString &folder)
{
    // The folder goes in before the recorder is switched on, so that it is not enabled with the
    // folder of an earlier call.
    recorder()->setFolder(folder);
    recorder()->setEnabled(true);
}

void MainWindowImpl::choosePort(const QString &device, const QString &description)
{
    // The change of index does the rest: currentIndexChanged leads to ustawPort, or to demoChosen
    // for the emulated board. An index that is already current emits nothing.
    nrportu->setCurrentIndex(portList->entryFor(device, description));
}

// An address already chosen is opened again, as "Polacz" does.
void MainWindowImpl::openAddress(const QString &address)
{
    // The combo box is silent when its index stays the same, so choosing the current entry once
    // more would open nothing; openPort is called directly for that case.
    if (portList->entryFor(address) == nrportu->currentIndex())
        openPort();
    else
        choosePort(address);
}

void MainWindowImpl::preselectPort(const QString &device)
{
    // With the combo box's signals blocked, the new index does not reach the handler that opens
    // ports. The controller does not hear of the device that way either, so it is given the name
    // directly, for a later openPort.
    const QSignalBlocker quiet(nrportu);
    nrportu->setCurrentIndex(portList->entryFor(device));
    controller->setPortName(device);
}

void MainWindowImpl::setDemoDevice(const QString &terminal)
{
    // Has to be set before that terminal is opened: reportPortOpened compares the opened device
    // with it to tell the recorder about the emulated board.
    demoTerminal = terminal;
}

void MainWindowImpl::reportDemoFailure(const QString &reason)
{
    log(reason);
    showStatus(tr("Nie mozna uruchomic symulowanej plytki"));
}

MainWindowImpl::ViewOptions MainWindowImpl::viewOptions() const
{
    // Filled by position, so the order must stay that of the struct: grid, differenceLimit,
    // sector, sectorWidth. The first three are all bool, and the compiler would accept a swap.
    return {siatka->isChecked(), ograniczenie->isChecked(), ograniczenie_serwa->isChecked(),
            obszar->value()};
}

// The width before the sector, as the user sets them.
void MainWindowImpl::setViewOptions(const ViewOptions &options)
{
    // Each setter signals only when its value really changes, so options equal to the current ones
    // disturb neither the view nor the sweep.
    obszar->setValue(options.sectorWidth);
    ograniczenie_serwa->setChecked(options.sector);
    siatka->setChecked(options.grid);
    ograniczenie->setChecked(options.differenceLimit);
}

QString MainWindowImpl::lastDevice() const
{
    // Both strings start empty and would compare equal, so without the first test a window that
    // has opened nothing would answer "demo" instead of an empty name.
    if (!openedDevice.isEmpty() && openedDevice == demoTerminal)
        return QStringLiteral("demo");
    return openedDevice;
}

void MainWindowImpl::setPingsPerShot(int pings)
{
    // Looks for the action whose text is the number, so the texts must stay bare numbers: 5
    // triggers the entry reading "5", and a count without an entry changes nothing. Triggering it,
    // rather than calling the controller, brings the readout along through the connection in
    // connectSignals.
    for (QAction *choice : pingiNaStrzal->actions()) {
        if (choice->text().toInt() == pings)
            choice->trigger();
    }
}

// A window smaller than what shows every control scrolls its central area
// rather than cutting it off.
void MainWindowImpl::scrollBelowLayout()
{
    auto *scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("centralScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    // The scroll area fits its widget to the space there is, but not below the widget's minimum
    // size; this minimum is what makes scroll bars appear.
    centralwidget->setMinimumSize(WindowLayout::minimumSize());
    // Taken out of the main window first, since QMainWindow owns its central widget and deletes
    // the old one when another takes its place.
    scroller->setWidget(takeCentralWidget());
    setCentralWidget(scroller);
}

// The frame is known once the window exists on the display.
void MainWindowImpl::fitToScreen()
{
    // A window never shown has no native window yet, and windowHandle() would be null in the frame
    // calculation below.
    create();
    // The frame is taken off because resize() counts only the inside of the window. With 1280 by
    // 700 free and a frame of just a 30 pixel title bar, 1280 by 670 is left. The resize below can
    // shrink the window but not enlarge it.
    const QSize room =
        screen()->availableGeometry().size().shrunkBy(windowHandle()->frameMargins());
    resize(size().boundedTo(room));
}

int MainWindowImpl::columnSplit() const
{
    return layout->split();
}

void MainWindowImpl::setColumnSplit(int pixels)
{
    layout->setSplit(pixels);
}

void MainWindowImpl::connectSignals()
{
    for (QAction *choice : pingiNaStrzal->actions()) {
        // The count is read from the text once, when connecting. A text changed later would alter
        // what setPingsPerShot finds, but not the count that is set.
        connect(choice, &QAction::triggered, this, [this, pings = choice->text().toInt()] {
            controller->setPingsPerShot(pings);
            readout->setPingsPerStep(pings);
        });
    }
    connect(pomiar_seria, &QPushButton::clicked, this, &MainWindowImpl::pomiar);
    connect(pomiar_jeden, &QPushButton::clicked, this, &MainWindowImpl::pomiar1);
    connect(dial_kat, &QDial::valueChanged, this, &MainWindowImpl::zmien_kat);
    // The demo entry opens nothing itself: demoChosen leaves that to its listener. Any other entry
    // is opened by its text, so the text has to be the name to open.
    connect(nrportu, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (portList->isDemo(index))
            emit demoChosen();
        else
            ustawPort(nrportu->itemText(index));
    });
    connect(this, &MainWindowImpl::rysuj_sonar, widget, &rysowanie::setAngle);
    connect(this, &MainWindowImpl::rysuj_punkt, widget, &rysowanie::setPoint);
    connect(actionDisconnect, &QAction::triggered, this, &MainWindowImpl::closePort);
    connect(actionStop, &QAction::triggered, this, &MainWindowImpl::pomiar_stop);
    // Slots run in the order they are connected: the view is cleared here before the connections
    // further down end the current recording and close an opened one. The replay bar's close
    // request triggers the same action and so takes the same path.
    connect(actionWyczysc, &QAction::triggered, widget, &rysowanie::wyczysc);
    connect(ograniczenie, &QCheckBox::stateChanged, widget, &rysowanie::ogranicz);
    connect(siatka, &QCheckBox::stateChanged, widget, &rysowanie::rysuj_siatke);
    connect(obszar, &QSlider::valueChanged, widget, &rysowanie::ogranicz_obszar);
    connect(ograniczenie_serwa, &QCheckBox::stateChanged, widget, &rysowanie::czy_ogranicz_obszar);
    connect(ograniczenie_serwa, &QCheckBox::stateChanged, this,
            &MainWindowImpl::czy_ogr_serwa_widzialny);
    connect(actionZapisz_jako, &QAction::triggered, this, &MainWindowImpl::exportplikPNG);
    // Direct, so that the export is over when the emit in exportplikPNG returns.
    connect(this, &MainWindowImpl::zapisz, widget, &rysowanie::exportPNG, Qt::DirectConnection);
    connect(obszar, &QSlider::valueChanged, this, &MainWindowImpl::ogr_obszar);
    connect(widget, &rysowanie::exportFailed, this, &MainWindowImpl::reportExportFailure);
    connect(actionConnect, &QAction::triggered, this, &MainWindowImpl::openPort);
    connect(controller, &ShotController::message, this, &MainWindowImpl::log);
    connect(controller, &ShotController::statusMessage, this, &MainWindowImpl::showStatus);
    connect(controller, &ShotController::deviceLost, this, &MainWindowImpl::handleDeviceLost);
    connect(controller, &ShotController::servoAcknowledged, this, &MainWindowImpl::rysuj_sonar);
    connect(controller, &ShotController::seriesShotStarting, this,
            &MainWindowImpl::lockSweepControls);
    connect(controller, &ShotController::shotTaken, this, &MainWindowImpl::showShot);
    // After the view has drawn the shot, so that the intruder shows as the zone flashes.
    connect(controller, &ShotController::shotTaken, zones,
            [this](const Shot &shot) { zones->shotTaken(shot.row, controller->calibration()); });
    connect(zones, &GuardZoneActions::message, this, &MainWindowImpl::log);
    connect(controller, &ShotController::seriesProgress, progressBar, &QProgressBar::setValue);
    connect(controller, &ShotController::seriesEnded, this, &MainWindowImpl::handleSeriesEnd);
    connect(controller, &ShotController::measurementCheckingStarted, this,
            [this] { log(tr("Plytka wypelnia odpowiedzi na pomiar: od teraz sa sprawdzane")); });
    connect(this, &MainWindowImpl::rysuj_sonar, readout, &StatusReadout::showServo);
    connect(actionWyczysc, &QAction::triggered, recorder(), &Recorder::end);
    connect(recorder(), &Recorder::failed, this, &MainWindowImpl::reportRecordingFailure);
    connect(recorder(), &Recorder::started, this, &MainWindowImpl::reportRecordingStarted);
    connect(recordings, &RecordingActions::opened, recent, &RecentRecordings::add);
    // A file chosen here comes back through the opened signal to add, which therefore has to cope
    // with a name it already lists.
    connect(recent, &RecentRecordings::chosen, recordings, &RecordingActions::open);
    connect(replayBar, &ReplayBar::openRequested, actionOtworzNagranie, &QAction::trigger);
    // Until the view has something to show.
    connect(controller, &ShotController::portOpened, hint, &FirstRunHint::dismiss);
    connect(recordings, &RecordingActions::opened, hint, &FirstRunHint::dismiss);
    connect(recordings, &RecordingActions::message, this, &MainWindowImpl::log);
    connect(recordings, &RecordingActions::statusMessage, this, &MainWindowImpl::showStatus);
    connect(recordings, &RecordingActions::subjectChanged, this, &MainWindowImpl::showTitle);
    connect(actionOtworzNagranie, &QAction::triggered, recordings, &RecordingActions::askToOpen);
    connect(actionPolaczAdres, &QAction::triggered, addresses, &AddressActions::ask);
    connect(addresses, &AddressActions::chosen, this, &MainWindowImpl::openAddress);
    connect(addresses, &AddressActions::message, this, &MainWindowImpl::log);
    connect(addresses, &AddressActions::statusMessage, this, &MainWindowImpl::showStatus);
    connect(actionZapiszNagranie, &QAction::triggered, recordings, &RecordingActions::saveAs);
    connect(actionFolderNagran, &QAction::triggered, recordings, &RecordingActions::showFolder);
    connect(actionZapiszObraz, &QAction::triggered, this, &MainWindowImpl::exportplikPNG);
    connect(actionEksportujChmure, &QAction::triggered, this, &MainWindowImpl::exportPointCloud);
    connect(actionZakoncz, &QAction::triggered, this, &QWidget::close);
    connect(actionWyczysc, &QAction::triggered, recordings, &RecordingActions::close);
    connect(this, &MainWindowImpl::rysuj_sonar, player, &ReplayPlayer::noteLiveAngle);
    connect(player, &ReplayPlayer::openChanged, replayBar, &ReplayBar::setShown);
    connect(calibration, &CalibrationActions::message, this, &MainWindowImpl::log);
    connect(calibration, &CalibrationActions::calibrationChanged, this,
            &MainWindowImpl::useCalibration);
    connect(replayBar, &ReplayBar::closeRequested, actionWyczysc, &QAction::trigger);
    connect(trails, &TrailActions::trailsChanged, widget, &rysowanie::setTrails);
    // Connected after the view's own slot, so that the view has the new trails by the time the
    // hint asks it for the legend's place.
    connect(trails, &TrailActions::trailsChanged, hint, &FirstRunHint::keepClearOfLegend);
}

// --- Serial line -----------------------------------------------------------

void MainWindowImpl::ustawPort(QString nazwa)
{
    // When the controller takes the call for later, this one ends, and the lambda repeats it from
    // the start. The name is captured by value because the parameter is gone by then. The other
    // slots that can be put off follow the same pattern.
    if (controller->deferWhileExchanging([this, nazwa] { ustawPort(nazwa); }))
        return;
    log(nazwa);
    log(QStringLiteral(" "));
    const BoardLink::OpenResult result = controller->open(nazwa);
    if (result.opened) {
        reportPortOpened();
    } else {
        log(tr("Nie mozna otworzyc portu"));
        showStatus(tr("Nie mozna otworzyc portu"));
        explainOpenFailure(result);
    }
}

void MainWindowImpl::openPort()
{
    if (controller->deferWhileExchanging([this] { openPort(); }))
        return;
    // The list's prompt names no device: nothing is opened in its stead.
    if (nrportu->currentIndex() == 0) {
        log(tr("Nie wybrano portu: wybierz go z listy portow"));
        showStatus(tr("Nie wybrano portu"));
        return;
    }
    // Without an argument the controller opens the name it already holds, such as the one
    // preselectPort gave it.
    const BoardLink::OpenResult result = controller->open();
    if (result.opened) {
        reportPortOpened();
    } else {
        showStatus(tr("Nie mozna otworzyc portu"));
        explainOpenFailure(result);
    }
}

void MainWindowImpl::explainOpenFailure(const BoardLink::OpenResult &result)
{
    for (const QString &line : LinkMessages::openFailure(result))
        log(line);
}

// The controller has ended the recording, and the series with its own signal.
void MainWindowImpl::handleDeviceLost()
{
    log(tr("Urzadzenie odlaczone"));
    showStatus(tr("Urzadzenie odlaczone"));
    // What the board last said is no longer live news.
    distanceDisplay->setStale(true);
    readout->greyServo();
}

void MainWindowImpl::reportPortOpened()
{
    log(tr("Port otwarty"));
    showStatus(tr("Port otwarty"));
    // Nothing clears this on closing, so lastDevice names the last device opened even when no port
    // is open now.
    openedDevice = controller->deviceFile();
    recorder()->setDevice(openedDevice == demoTerminal ? demoDevice(openedDevice) : openedDevice);
    // An opened recording stays in the title until the first live shot.
    if (!recordings->isOpen())
        showTitle(openedDevice);
    // An open port does not yet mean that a board answers. When the exchange fails, the log gets
    // the reason, but the port is not closed here.
    if (!inicjuj()) {
        log(tr("Podlacz urzadzenie"));
        log(controller->failureReason());
    }
}

void MainWindowImpl::closePort()
{
    if (controller->deferWhileExchanging([this] { closePort(); }))
        return;
    controller->close();
    // Whether closing worked is read from the controller's state afterwards, and the message
    // follows that.
    if (controller->isOpen()) {
        showStatus(tr("Nie mozna zamknac portu"));
    } else {
        log(tr("Port zamkniety"));
        showStatus(tr("Port zamkniety"));
    }
}

void MainWindowImpl::log(const QString &text)
{
    textEdit->append(text);
}

void MainWindowImpl::showStatus(const QString &text)
{
    // A timeout of 0 keeps the text until another message replaces it or the bar is cleared.
    statusbar->showMessage(text, 0);
}

void MainWindowImpl::wyslij(unsigned char command, unsigned char argument)
{
    controller->send(command, argument);
}

bool MainWindowImpl::spr_sume(QByteArray reply)
{
    return protocol::checksumOk(reply);
}

QByteArray MainWindowImpl::odbierz()
{
    return controller->receive();
}

bool MainWindowImpl::inicjuj()
{
    const QVersionNumber version = controller->initialise();
    // A null version stands for failure; reportPortOpened then takes the reason from the
    // controller.
    if (version.isNull())
        return false;
    log(tr("Inicjacja powiodla sie, wersja oprogramowania: %1").arg(version.toString()));
    if (const QString restart = controller->restartReport(); !restart.isEmpty())
        log(restart);
    return true;
}

bool MainWindowImpl::ustaw_kat(unsigned char angle)
{
    return controller->moveServo(angle);
}

void MainWindowImpl::zmien_kat()
{
    // The lambda carries no angle: a call put off reads the dial when it runs at last, and so goes
    // to the newest position rather than the one that caused it.
    if (controller->deferWhileExchanging([this] { zmien_kat(); }))
        return;
    // Only the low byte is kept, as the servo command takes one: 180 stays 180, but 256 would
    // become 0, so the dial's range has to stay within 0 to 255.
    ustaw_kat(static_cast<unsigned char>(dial_kat->sliderPosition() & 0xFF));
}

// --- Measurements ------------------------------------------------------------

// A reply without distances, shown as zeros, would plot a phantom echo at the
// sensor head; a measurement at an angle the board did not confirm would
// plot one where there is none.
void MainWindowImpl::showShot(const Shot &shot)
{
    // An unanswered shot leaves the old distances standing, greyed. An answered one that is not
    // plottable updates the labels alone, and a plottable one goes to the view as well.
    distanceDisplay->setStale(!shot.answered);
    if (shot.plottable()) {
        // Has to come before the note is set: for a pair with both distances heard it emits
        // rysuj_punkt, which makes the view store the shot that noteLastShot then refers to.
        wyswietl_wyniki(shot.left, shot.right);
        // The view stores a shot for every pair it is given; one it is not
        // given empties its angle in a picture without persistence.
        if (bothHeard(shot.left, shot.right))
            widget->noteLastShot(shot.row.note);
        else
            widget->addUnheardShot(shot.left, shot.right);
    } else if (shot.answered)
        distanceDisplay->show(shot.left, shot.right, controller->calibration());
    // Reached by unanswered shots too, and only after the labels and the view have been brought up
    // to date.
    recordings->liveShotTaken();
}

void MainWindowImpl::pomiar1()
{
    if (controller->deferWhileExchanging([this] { pomiar1(); }))
        return;
    if (askForPort())
        return;
    // No result is handled here: it arrives in showShot through the controller's shotTaken signal,
    // as the shots of a series do.
    controller->shoot(dial_kat->sliderPosition() & 0xFF);
}

// A shot with no port open sends nothing, and says why.
bool MainWindowImpl::askForPort()
{
    // True tells the caller to stop. The callers ask after the deferral, so that a shot put off is
    // judged by the port's state when it really runs.
    if (controller->isOpen())
        return false;
    showStatus(tr("Najpierw wybierz port"));
    return true;
}

void MainWindowImpl::wyswietl_wyniki(int lewy, int prawy)
{
    // The labels are given any pair, even one with a distance missing, while the view gets a point
    // only when both were heard.
    distanceDisplay->show(lewy, prawy, controller->calibration());
    if (bothHeard(lewy, prawy))
        emit rysuj_punkt(lewy, prawy);
}

// --- Sweep series --------------------------------------------------------------

void MainWindowImpl::lockSweepControls()
{
    // Runs at every seriesShotStarting, so it must stay harmless when repeated. The stop action is
    // left enabled, since it is the user's way out of a series.
    dial_kat->setEnabled(false);
    pomiar_jeden->setEnabled(false);
    pomiar_seria->setEnabled(false);
    ograniczenie_serwa->setEnabled(false);
    obszar->setEnabled(false);
}

void MainWindowImpl::unlockSweepControls()
{
    dial_kat->setEnabled(true);
    pomiar_jeden->setEnabled(true);
    progressBar->setValue(0);
    pomiar_seria->setEnabled(true);
    ograniczenie_serwa->setEnabled(true);
    // The slider comes back only if its check box is ticked, the rule czy_ogr_serwa_widzialny
    // keeps; enabling it outright would free a slider the box has switched off.
    obszar->setEnabled(ograniczenie_serwa->isChecked());
}

// One shot of the series; its timer calls the controller itself.
void MainWindowImpl::pomiar()
{
    if (controller->deferWhileExchanging([this] { pomiar(); }))
        return;
    if (askForPort())
        return;
    controller->seriesShot();
}

void MainWindowImpl::pomiar_stop()
{
    if (controller->deferWhileExchanging([this] { pomiar_stop(); }))
        return;
    controller->stop();
    // Done whether or not a series was running, which also sets the progress bar back to 0.
    unlockSweepControls();
}

// A series that ended by itself ends in the window as "Stop" ends it.
void MainWindowImpl::handleSeriesEnd(ShotController::SeriesEnd why)
{
    // For Stopped, pomiar_stop frees the controls itself once stop() has returned.
    if (why != ShotController::SeriesEnd::Stopped)
        unlockSweepControls();
}

void MainWindowImpl::ogr_obszar(int kat)
{
    controller->setSweepWidth(kat);
    // The series' progress goes to the bar unscaled, so the maximum has to match the controller's
    // count: a width of 45 makes 90 the full bar. QProgressBar ignores values outside its range,
    // and a maximum set too low would leave it standing still.
    progressBar->setMaximum(2 * kat);
}

void MainWindowImpl::czy_ogr_serwa_widzialny(int stan)
{
    // The state is a Qt::CheckState, in which Unchecked is 0, so any other state enables the
    // slider.
    obszar->setEnabled(stan != 0);
}

// --- Image export ----------------------------------------------------------------

void MainWindowImpl::exportplikPNG()
{
    exportFileName =
        recordings->askSaveFileName(ImageExportDialog::caption(), QStringLiteral("./untitled.png"),
                                    ImageExportDialog::filter());
    // An empty name means that no file was chosen, and nothing is exported. A failed export is
    // told through the view's exportFailed signal, not here.
    if (!exportFileName.isEmpty())
        emit zapisz(exportFileName);
    exportFileName = QString();
}

// The echoes the view shows, as sonarscan --ply writes them.
void MainWindowImpl::exportPointCloud()
{
    const QString chosen =
        recordings->askSaveFileName(tr("Eksportuj chmure punktow"), QStringLiteral("./chmura.ply"),
                                    tr("Chmura punktow PLY (*.ply)"));
    if (chosen.isEmpty())
        return;
    // From here on only this name is used, so that the messages show the file actually written and
    // not the one typed.
    const QString fileName = plyFileName(chosen);
    QString reason;
    if (!writeWholeFile(fileName, pointCloudPly(widget->shots()), &reason)) {
        log(tr("Nie mozna zapisac pliku %1: %2").arg(fileName, reason));
        showStatus(tr("Nie mozna zapisac pliku"));
        return;
    }
    // tr() puts the count in for %n and picks the plural form by it; the file name then fills %1.
    log(tr("Chmura punktow zapisana: %1 (%n punktow)", nullptr, int(widget->shots().shownEchoes()))
            .arg(fileName));
}

void MainWindowImpl::reportExportFailure(const QString &fileName, const QString &reason)
{
    log(tr("Nie mozna zapisac pliku %1: %2").arg(fileName, reason));
    showStatus(tr("Nie mozna zapisac pliku"));
}

// --- Recordings ------------------------------------------------------------------

// Once a recording, so that the user knows where the shots go.
void MainWindowImpl::reportRecordingStarted(const QString &fileName)
{
    log(tr("Nagrywanie do %1").arg(fileName));
    // Listed when the recording starts, not when it ends, so a file still being written can be
    // among the recent ones.
    recent->add(fileName);
}

QStringList MainWindowImpl::recentRecordings() const
{
    return recent->files();
}

void MainWindowImpl::setRecentRecordings(const QStringList &files)
{
    recent->setFiles(files);
}

void MainWindowImpl::reportRecordingFailure(const QString &reason)
{
    log(tr("Nie mozna zapisac nagrania: %1").arg(reason));
    showStatus(tr("Nie mozna zapisac nagrania"));
}

// Before any distances, the labels as they start.
void MainWindowImpl::showReplayedResult(const RecordingRow *distances, bool stale)
{
    // The player's calibration rather than the controller's, since the two can differ while a
    // recording is open.
    if (distances)
        distanceDisplay->show(distances->left, distances->right, player->calibration());
    else
        distanceDisplay->clear();
    distanceDisplay->setStale(stale);
}

// The shots from now on; an opened recording keeps its own until it closes.
void MainWindowImpl::useCalibration(const Calibration &unit)
{
    controller->setCalibration(unit);
    player->setLiveCalibration(unit);
}

void MainWindowImpl::showTitle(const QString &subject)
{
    const QString program = QStringLiteral("sonarpanel");
    // An empty subject gives the bare program name, as in a new window; "/dev/ttyUSB0" gives the
    // name, a dash between spaces and then the device.
    setWindowTitle(subject.isEmpty() ? program : program + QStringLiteral(" \u2014 ") + subject);
}
