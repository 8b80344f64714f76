#ifndef MAINWINDOWIMPL_H
#define MAINWINDOWIMPL_H

#include "boardlink.h"
#include "sweeppath.h"
#include "ui_mainwindow.h"

#include <QByteArray>
#include <QMainWindow>
#include <QString>
#include <QTimer>

#include <functional>

class QProgressBar;
class QLabel;
class PortList;
class StatusReadout;

// The program's one window and the controller of the sonar board: it owns the
// board link and the sweep timer, talks to the board synchronously and drives
// the sonar view through its signals.
class MainWindowImpl : public QMainWindow, public Ui::MainWindow
{
    Q_OBJECT

public:
    // Asks for the name of an image to save; the parameters are those of
    // QFileDialog::getSaveFileName.
    using SaveFileDialog = std::function<QString(QWidget *parent, const QString &caption,
                                                 const QString &dir, const QString &filter)>;

    explicit MainWindowImpl(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~MainWindowImpl() override;

    // The last request frame written, or being written, to the board.
    const QByteArray &lastRequest() const { return link->lastRequest(); }
    void setSaveFileDialog(SaveFileDialog dialog);
    // Selects the device in the port list, adding it when missing, just as a
    // user's choice would. A description becomes the entry's tooltip.
    void choosePort(const QString &device, const QString &description = QString());

signals:
    void rysuj_sonar(int);
    void rysuj_punkt(int, int);
    void zapisz(QString fileName);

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
    void reportExportFailure(const QString &fileName);
    void handleDeviceLost();

private:
    void connectSignals();
    void explainOpenFailure(const BoardLink::OpenResult &result);
    void reportPortOpened();
    void log(const QString &text);
    void showStatus(const QString &text);

    void wyslij(unsigned char command, unsigned char argument);
    bool spr_sume(QByteArray reply);
    QByteArray odbierz();
    bool inicjuj();
    bool ustaw_kat(unsigned char angle);

    QByteArray measure();
    void showMeasurement(const QByteArray &reply);
    void showResultsStale(bool stale);
    void wyswietl_wyniki(int lewy, int prawy);
    static QString formatRange(const char *format, double value);
    void showRange(QProgressBar *bar, QLabel *label, int raw, const char *cmText,
                   const char *outOfRangeText, const char *mText);
    void lockSweepControls();

    SweepPath sweep;
    QString exportFileName;
    BoardLink *link = nullptr;
    QTimer timer;
    SaveFileDialog saveFileDialog;
    PortList *portList = nullptr;
    StatusReadout *readout = nullptr;
};

#endif // MAINWINDOWIMPL_H
