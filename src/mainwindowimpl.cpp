/*
 * Runs the window and its serial conversation with the sonar board. A user action or a timer tick
 * becomes a request through wyslij(), odbierz() gathers the reply, and the result goes to the
 * labels, the bars and, by signals, the sonar view. The exchanges block the GUI thread, and an
 * error during one can close the port, so the code tests isOpen() again between steps. A series is
 * a chain of pomiar() calls that share the sweep angle, step and direction, until pomiar_stop()
 * resets them.
 */
#include "mainwindowimpl.h"

#include "portlist.h"
#include "protocol.h"
#include "statusreadout.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QSerialPort>
#include <QSerialPortInfo>

#include <cstdio>

namespace {

constexpr int MaxRequests = 5;   // requests in one acknowledged exchange
constexpr int ReadAttempts = 20; // read attempts for one reply
// With ReadAttempts this bounds the wait for a silent board: 20 * 30 ms, about 0.6 s for a
// request.
constexpr int ReadTimeoutMs = 30;
constexpr int SweepIntervalMs = 20;
// Raw 1000 is 85 mm, shown as 8.5 cm.
constexpr double MmPerCount = 0.085;

// Looks texts up in the "MainWindow" context; tr() in this class would search under
// "MainWindowImpl" instead.
QString translated(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

// The toolkit's modal dialog with its default options.
QString askSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                        const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

} // namespace

MainWindowImpl::MainWindowImpl(QWidget *parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags), saveFileDialog(&askSaveFileName)
{
    setupUi(this);
    resize(size().expandedTo(minimumSizeHint()));

    timer.setInterval(SweepIntervalMs);
    timer.setSingleShot(false);

    port = new QSerialPort(this);
    port->setPortName(QStringLiteral("/dev/ttyUSB0"));
    // "Polacz" opens the named device before any choice: make it talk at the board's speed.
    applyLineSettings();

    portList = new PortList(nrportu);
    readout = new StatusReadout(statusbar);
    statusbar->addPermanentWidget(readout);
    readout->followSeries(pomiar_seria, progressBar);
    toolBar->insertAction(actionDisconnect, actionConnect);
    // Comes last because it connects the port and the readout, which must exist by then. Nothing
    // set up above reaches the slots of this window.
    connectSignals();
}

MainWindowImpl::~MainWindowImpl() = default;

void MainWindowImpl::setSaveFileDialog(SaveFileDialog dialog)
{
    saveFileDialog = std::move(dialog);
}

void MainWindowImpl::choosePort(const QString &device, const QString &description)
{
    // The change of index does the rest: the connection made in connectSignals() passes the
    // entry's text to ustawPort(), which opens the device.
    nrportu->setCurrentIndex(portList->entryFor(device, description));
}

void MainWindowImpl::connectSignals()
{
    connect(&timer, &QTimer::timeout, this, &MainWindowImpl::pomiar);
    connect(pomiar_seria, &QPushButton::clicked, this, &MainWindowImpl::pomiar);
    connect(pomiar_jeden, &QPushButton::clicked, this, &MainWindowImpl::pomiar1);
    connect(dial_kat, &QDial::valueChanged, this, &MainWindowImpl::zmien_kat);
    connect(nrportu, &QComboBox::currentIndexChanged, this,
            [this](int index) { ustawPort(nrportu->itemText(index)); });
    connect(this, &MainWindowImpl::rysuj_sonar, widget, &rysowanie::setAngle);
    connect(this, &MainWindowImpl::rysuj_punkt, widget, &rysowanie::setPoint);
    connect(actionDisconnect, &QAction::triggered, this, &MainWindowImpl::closePort);
    connect(actionStop, &QAction::triggered, this, &MainWindowImpl::pomiar_stop);
    connect(actionWyczysc, &QAction::triggered, widget, &rysowanie::wyczysc);
    connect(ograniczenie, &QCheckBox::stateChanged, widget, &rysowanie::ogranicz);
    connect(siatka, &QCheckBox::stateChanged, widget, &rysowanie::rysuj_siatke);
    connect(obszar, &QSlider::valueChanged, widget, &rysowanie::ogranicz_obszar);
    connect(ograniczenie_serwa, &QCheckBox::stateChanged, widget, &rysowanie::czy_ogranicz_obszar);
    connect(ograniczenie_serwa, &QCheckBox::stateChanged, this,
            &MainWindowImpl::czy_ogr_serwa_widzialny);
    connect(actionZapisz_jako, &QAction::triggered, this, &MainWindowImpl::exportplikPNG);
    // Direct, so the export has finished when the emit in exportplikPNG() returns.
    connect(this, &MainWindowImpl::zapisz, widget, &rysowanie::exportPNG, Qt::DirectConnection);
    connect(obszar, &QSlider::valueChanged, this, &MainWindowImpl::ogr_obszar);
    connect(widget, &rysowanie::exportFailed, this, &MainWindowImpl::reportExportFailure);
    connect(actionConnect, &QAction::triggered, this, &MainWindowImpl::openPort);
    connect(port, &QSerialPort::errorOccurred, this, &MainWindowImpl::handlePortError);
    connect(this, &MainWindowImpl::rysuj_sonar, readout, &StatusReadout::showServo);
}

// --- Serial line -----------------------------------------------------------

void MainWindowImpl::applyLineSettings()
{
    port->setBaudRate(QSerialPort::Baud57600);
    port->setFlowControl(QSerialPort::NoFlowControl);
    port->setParity(QSerialPort::NoParity);
    port->setDataBits(QSerialPort::Data8);
    port->setStopBits(QSerialPort::OneStop);
}

// Switches to another device. The old one is closed first, as open() refuses a port that is
// already open. On success the board is initialised before this returns, so the call lasts as long
// as that exchange.
void MainWindowImpl::ustawPort(QString nazwa)
{
    port->close();
    port->setPortName(nazwa);
    applyLineSettings();
    log(nazwa);
    log(QStringLiteral(" "));
    port->open(QIODevice::ReadWrite);
    if (port->isOpen()) {
        reportPortOpened();
    } else {
        log(QStringLiteral("Nie mozna otworzyc portu"));
        showStatus(QStringLiteral("Nie mozna otworzyc portu"));
        explainOpenFailure();
    }
}

// Opens the device named last, with the line settings it already has. If the port is open, open()
// fails but isOpen() still holds, so the board is simply initialised again.
void MainWindowImpl::openPort()
{
    port->open(QIODevice::ReadWrite);
    if (port->isOpen()) {
        reportPortOpened();
    } else {
        showStatus(QStringLiteral("Nie mozna otworzyc portu"));
        explainOpenFailure();
    }
}

void MainWindowImpl::explainOpenFailure()
{
    log(QStringLiteral("Powod: %1").arg(port->errorString()));
    // Group membership can only help with a refusal of access; for other errors the reason logged
    // above is all there is to say.
    if (port->error() != QSerialPort::PermissionError)
        return;
    const QString device = QSerialPortInfo(*port).systemLocation();
    // The group is read from the device file because its name differs between systems. It is empty
    // where the file is gone or has no named group, and then no advice is given.
    const QString group = QFileInfo(device).group();
    if (group.isEmpty())
        return;
    log(QStringLiteral("Dodaj uzytkownika do grupy %1 (sudo usermod -aG %1 $USER) "
                       "i zaloguj sie ponownie")
            .arg(group));
}

// An unplugged adapter reports a resource error; a pseudo-terminal whose other
// side has gone reports a read or write error. Either way the device will not
// come back on this handle, and every further request would fail.
void MainWindowImpl::handlePortError(QSerialPort::SerialPortError error)
{
    // Other errors must not end the connection: a wait in odbierz() that runs out reports a
    // timeout, which is ordinary while a reply is on its way.
    const bool lost = error == QSerialPort::ResourceError || error == QSerialPort::ReadError ||
                      error == QSerialPort::WriteError;
    if (!lost || !port->isOpen())
        return;
    // Closing is also what stops the callers: this slot can run inside an exchange, and odbierz(),
    // pomiar() and pomiar1() test isOpen() before they go on.
    port->close();
    log(QStringLiteral("Urzadzenie odlaczone"));
    showStatus(QStringLiteral("Urzadzenie odlaczone"));
    // The series button is disabled only while a series runs, so its state tells whether there is
    // one to end.
    if (!pomiar_seria->isEnabled())
        pomiar_stop();
}

void MainWindowImpl::reportPortOpened()
{
    log(QStringLiteral("Port otwarty"));
    showStatus(QStringLiteral("Port otwarty"));
    // A board that does not answer leaves the port open; only a hint is logged.
    if (!inicjuj())
        log(QStringLiteral("Podlacz urzadzenie"));
}

void MainWindowImpl::closePort()
{
    port->close();
    timer.stop();
    if (port->isOpen()) {
        showStatus(QStringLiteral("Nie mozna zamknac portu"));
    } else {
        log(QStringLiteral("Port zamkniety"));
        showStatus(QStringLiteral("Port zamkniety"));
    }
}

void MainWindowImpl::log(const QString &text)
{
    textEdit->append(text);
}

void MainWindowImpl::showStatus(const QString &text)
{
    statusbar->showMessage(text, 0);
}

// Sends one request without waiting for the answer. The frame is stored before the port is
// checked, so txFrame holds the latest request even if it was not sent. Failure is only logged:
// the caller notices it by the missing reply.
void MainWindowImpl::wyslij(unsigned char command, unsigned char argument)
{
    txFrame = protocol::request(command, argument);
    if (!port->isOpen()) {
        log(QStringLiteral("nie wyslano danych"));
        return;
    }
    // Whatever is waiting now answers an earlier request that was given up on;
    // left in place it would be taken as the reply to this one.
    port->clear(QSerialPort::Input);
    // flush() is needed because write() only buffers, and the event loop that would send the bytes
    // does not run during an exchange.
    if (port->write(txFrame) != txFrame.size() || !port->flush())
        log(QStringLiteral("nie wyslano danych"));
}

bool MainWindowImpl::spr_sume(QByteArray reply)
{
    return protocol::checksumOk(reply);
}

// Returns at most ReplySize bytes, and fewer, possibly none, when the attempts run out or the port
// closes. Callers must check the length or the checksum before using the content.
QByteArray MainWindowImpl::odbierz()
{
    // Bytes are gathered across attempts: a reply may reach us in pieces.
    QByteArray reply;
    for (int attempt = 0;
         attempt < ReadAttempts && reply.size() < protocol::ReplySize && port->isOpen();
         ++attempt) {
        if (port->bytesAvailable() == 0)
            port->waitForReadyRead(ReadTimeoutMs);
        // Asks only for what is still missing, so the reply cannot grow past ReplySize; surplus
        // bytes wait until wyslij() clears them.
        reply += port->read(protocol::ReplySize - reply.size());
    }
    return reply;
}

// The board may ask for a request again (ST_RETRY) or garble a reply; up to
// MaxRequests requests are sent, and an answer to the last one never counts.
bool MainWindowImpl::acknowledgedExchange(unsigned char command, unsigned char argument,
                                          unsigned char successStatus, QByteArray *reply)
{
    int requestsLeft = MaxRequests;
    bool checksumOk = false;
    unsigned char status = 0;
    // An empty reply ends the loop at once, so a silent board costs one read time and not five. A
    // garbled reply or ST_RETRY leads to another request.
    do {
        --requestsLeft;
        wyslij(command, argument);
        *reply = odbierz();
        checksumOk = spr_sume(*reply);
        status = protocol::status(*reply);
    } while ((!checksumOk || status == ST_RETRY) && requestsLeft > 0 && !reply->isEmpty());
    // The count is 4 after the first request and 0 after the fifth, so the fourth answer is the
    // last that can succeed.
    return status == successStatus && checksumOk && requestsLeft > 0;
}

bool MainWindowImpl::inicjuj()
{
    QByteArray reply;
    if (!acknowledgedExchange(CMD_INIT, 0, ST_INIT_OK, &reply))
        return false;
    log(QStringLiteral("Inicjacja powiodla sie, wersja oprogramowania: %1.%2")
            .arg(protocol::versionMajor(reply))
            .arg(protocol::versionMinor(reply)));
    return true;
}

// Moves the servo and reports whether the board confirmed it. The signal goes out only after that,
// so the view and the readout keep the last confirmed angle when the exchange fails.
bool MainWindowImpl::ustaw_kat(unsigned char angle)
{
    QByteArray reply;
    if (!acknowledgedExchange(CMD_SERVO, angle, ST_SERVO_OK, &reply))
        return false;
    emit rysuj_sonar(angle);
    return true;
}

void MainWindowImpl::zmien_kat()
{
    ustaw_kat(static_cast<unsigned char>(dial_kat->sliderPosition() & 0xFF));
}

// --- Measurements ------------------------------------------------------------

QByteArray MainWindowImpl::measure()
{
    // Sent once and not repeated, unlike the acknowledged exchanges; showMeasurement() turns away
    // a reply that is too short.
    wyslij(CMD_MEASURE, 0);
    return odbierz();
}

void MainWindowImpl::showMeasurement(const QByteArray &reply)
{
    // A short reply carries no distances; showing its missing bytes as zeros
    // would plot a phantom echo at the sensor head.
    if (reply.size() < protocol::ReplySize) {
        showStatus(QStringLiteral("Brak odpowiedzi na pomiar"));
        return;
    }
    wyswietl_wyniki(protocol::leftRange(reply), protocol::rightRange(reply));
}

// Takes a single shot at the dial's angle. The servo is sent there first, even if the dial has not
// moved, because a series may have left it elsewhere.
void MainWindowImpl::pomiar1()
{
    if (!port->isOpen())
        return;
    ustaw_kat(static_cast<unsigned char>(dial_kat->sliderPosition()));
    if (!port->isOpen())
        return; // the device vanished during the servo move
    showMeasurement(measure());
}

void MainWindowImpl::wyswietl_wyniki(int lewy, int prawy)
{
    showRange(progresR, label_prawy, prawy, "Prawy: %3.1f cm", "Prawy: poza zakresem!",
              "Prawy: %1.2f m");
    showRange(progresL, label_lewy, lewy, "Lewy: %3.1f cm", "Lewy: poza zakresem!",
              "Lewy: %1.2f m");
    // A point is placed from both distances, so one sensor without an echo means no point, though
    // the other one's distance is still shown.
    if (lewy != RAW_OUT_OF_RANGE && prawy != RAW_OUT_OF_RANGE)
        emit rysuj_punkt(lewy, prawy);
}

// The products are carried in double, each rounded once, and printed by the C
// library: raw 500 (exactly 4.25 cm) shows as 4.2.
QString MainWindowImpl::formatRange(const char *format, double value)
{
    char text[64];
    // The translated text is itself the format, so each translation must keep exactly one
    // conversion for a double. Longer results are cut to fit the buffer.
    std::snprintf(text, sizeof text, translated(format).toUtf8().constData(), value);
    return QString::fromUtf8(text);
}

// Picks the unit by distance: raw 10000 is 850 mm and shows as 85.0 cm, raw 20000 is 1700 mm and
// shows as 1.70 m. The switch falls between raw 11764 (999.94 mm) and 11765 (1000.025 mm). The
// out-of-range mark is tested only after the centimetre case, so RAW_OUT_OF_RANGE must be at least
// 11765 to be recognised.
void MainWindowImpl::showRange(QProgressBar *bar, QLabel *label, int raw, const char *cmText,
                               const char *outOfRangeText, const char *mText)
{
    const double mm = raw * MmPerCount;
    QString text;
    int barValue = raw;
    if (mm < 1000) {
        text = formatRange(cmText, mm * 0.1);
    } else if (raw == RAW_OUT_OF_RANGE) {
        text = translated(outOfRangeText);
        barValue = 0;
    } else {
        text = formatRange(mText, mm * 0.001);
        // Past the bar's range the bar would keep a stale distance.
        barValue = qMin(raw, bar->maximum());
    }
    bar->setValue(barValue);
    label->setText(text);
}

// --- Sweep series --------------------------------------------------------------

void MainWindowImpl::lockSweepControls()
{
    // These controls would move the servo or change the range in the middle of a series.
    // pomiar_stop() gives them back.
    dial_kat->setEnabled(false);
    pomiar_jeden->setEnabled(false);
    pomiar_seria->setEnabled(false);
    ograniczenie_serwa->setEnabled(false);
    obszar->setEnabled(false);
}

// Takes one shot of the series; the button starts it and the timer repeats it. From 90 degrees the
// servo goes to the upper limit, down to the lower one and back to 90. With sweepRange 60 the
// limits are 60 and 120: 30 steps up, 60 down and 30 up make 120, which is 2 * sweepRange.
void MainWindowImpl::pomiar()
{
    if (!port->isOpen())
        return;
    lockSweepControls();
    ustaw_kat(static_cast<unsigned char>(sweepAngle));
    if (!port->isOpen())
        return; // the device vanished during the servo move, and the series was ended
    const QByteArray reply = measure();
    if (!port->isOpen())
        return;
    // Started after the exchanges, so shots never overlap and keep a 20 ms gap.
    timer.start();
    showMeasurement(reply);
    progressBar->setValue(sweepStep);
    // Steps count from 0, so range 60 gives 121 shots, and range 0 gives a single one.
    if (sweepStep == 2 * sweepRange) {
        pomiar_stop();
        return;
    }
    sweepAngle += sweepDirection == 1 ? 1 : -1;
    ++sweepStep;
    const int lower = (180 - sweepRange) / 2;
    const int upper = sweepRange + lower;
    // The direction turns on arriving at a limit, before the shot there, so the next step already
    // leads back and the angle never passes the limit.
    if (sweepAngle == upper)
        sweepDirection = 0;
    if (sweepAngle == lower)
        sweepDirection = 1;
}

// Ends a series, whether it is complete, stopped by the user or cut off by a lost device, and puts
// the next start at 90 degrees, moving up.
void MainWindowImpl::pomiar_stop()
{
    timer.stop();
    dial_kat->setEnabled(true);
    pomiar_jeden->setEnabled(true);
    sweepDirection = 1;
    sweepAngle = 90;
    sweepStep = 0;
    progressBar->setValue(0);
    pomiar_seria->setEnabled(true);
    ograniczenie_serwa->setEnabled(true);
    // The range slider comes back only if its checkbox is ticked, the same rule as in
    // czy_ogr_serwa_widzialny().
    obszar->setEnabled(ograniczenie_serwa->isChecked());
}

void MainWindowImpl::ogr_obszar(int kat)
{
    sweepRange = kat;
    // Matches the last step number in pomiar(), so the bar is full exactly at the final shot.
    progressBar->setMaximum(2 * kat);
}

void MainWindowImpl::czy_ogr_serwa_widzialny(int stan)
{
    obszar->setEnabled(stan != 0);
}

// --- Image export ----------------------------------------------------------------

void MainWindowImpl::exportplikPNG()
{
    exportFileName = saveFileDialog(this, tr("Save File"), QStringLiteral("./untitled.png"),
                                    tr("Portable Network Graphics (PNG) (*.png)"));
    // A cancelled dialog returns an empty name, and nothing is exported.
    if (!exportFileName.isEmpty())
        emit zapisz(exportFileName);
    exportFileName = QString();
}

void MainWindowImpl::reportExportFailure(const QString &fileName)
{
    log(QStringLiteral("Nie mozna zapisac pliku %1").arg(fileName));
    showStatus(QStringLiteral("Nie mozna zapisac pliku"));
}
