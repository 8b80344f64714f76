// SPDX-License-Identifier: MIT
#ifndef SHOTCONTROLLER_H
#define SHOTCONTROLLER_H

#include "boardlink.h"
#include "measurementcheck.h"
#include "recordingrow.h"
#include "sweeppath.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVersionNumber>

#include <chrono>
#include <functional>

class Recorder;

// One shot as the controller took it: the servo move, the measurement, and
// what the rules of a shot made of them.
struct Shot
{
    int angle = 90;                 // the servo angle asked for
    bool servoAcknowledged = false; // the board acknowledged the move
    QByteArray reply;               // the last ping's measurement reply as read
    bool answered = false;          // at least one ping's reply was taken as a measurement
    int pingsAnswered = 0;          // of the shot's pings
    int left = 0;                   // raw ranges, the median of the answered pings
    int right = 0;
    bool filter = true; // the view's difference test was on
    RecordingRow row;   // what was recorded of it

    // A measurement at a known angle: its pair goes to the view, which plots
    // it when both sides heard an echo.
    bool plottable() const { return answered && servoAcknowledged; }
};
Q_DECLARE_METATYPE(Shot)

// Takes the shots of the sonar board for any program, with or without a
// window: it owns the board link, the sweep path and the series' timer, the
// recorder, and the rules of a shot. Every command is synchronous: when it
// returns, its exchanges are over and its signals have been emitted.
//
// The rules: a shot moves the servo, then measures whether or not the move
// was acknowledged. A measurement whose move went unacknowledged is shown but
// not plotted, since its angle is unknown, and is recorded at the angle last
// acknowledged with the note "servo not acknowledged". Measurement replies
// are checked once the board has shown that it fills them (MeasurementCheck).
// A series ends by itself after SilentShotsToStop shots in a row got no reply.
//
// A shot may take several pings (setPingsPerShot): it moves the servo once
// and measures that many times where it stands. A ping whose reply is not
// taken as a measurement does not count; each side's range is the median of
// the answered pings (of an even number, the lower middle one, always a
// range the board sent), and a shot with no answered ping is a shot without
// a reply, also for the series' count of silent shots. Every ping's pair is
// kept in the row's note as "pings L/R L/R -", "-" for a ping not answered.
class ShotController : public QObject
{
    Q_OBJECT

public:
    enum class SeriesEnd {
        Complete,    // its last shot taken
        Stopped,     // stop()
        BoardSilent, // SilentShotsToStop shots in a row without a reply
        DeviceLost,
    };
    Q_ENUM(SeriesEnd)

    static constexpr int SilentShotsToStop = 5;
    static constexpr int DefaultIntervalMs = 20;
    static constexpr int MaxPingsPerShot = 9;

    // The view's difference test as it stands when a shot is recorded.
    using FilterSource = std::function<bool()>;

    explicit ShotController(QObject *parent = nullptr);
    ~ShotController() override;

    // Off at first.
    Recorder *recorder() const { return shotRecorder; }

    // The line as BoardLink has it, for callers that set it up before a port
    // opens and explain what an open or a handshake did.
    void setPortName(const QString &device);
    QString deviceFile() const;
    void setBootWait(int ms);
    void setCancelCheck(std::function<bool()> check);
    bool handshakeCancelled() const;
    bool traceTo(const QString &fileName, QString *error);
    void traceTo(std::unique_ptr<WireTrace> opened);
    // Why the last exchange failed, as a line for the user ("Powod: ..."); empty when it succeeded.
    QString failureReason() const;
    const QByteArray &lastRequest() const;
    // One request and the raw reply to it, outside any shot and its rules.
    void send(unsigned char command, unsigned char argument);
    QByteArray receive();

    // Closes whatever is open and opens `device`: a new connection, whose
    // board has shown nothing yet, and a new recording.
    BoardLink::OpenResult open(const QString &device);
    // Opens the device last named, as it is set; an open one is closed and
    // opened again, a new connection as above.
    BoardLink::OpenResult open();
    // Closes the port and stops the series' timer; a series keeps its place
    // and goes on when started again.
    void close();
    bool isOpen() const;
    // The handshake: the board's firmware version, null when it did not answer.
    QVersionNumber initialise();
    // What the last handshake found of a restart since anyone last greeted
    // the board, for a reason other than power on: the line saying why, for
    // the log, or nothing. The shots of a series under way then are noted
    // "after restart" until it ends.
    QString restartReport() const;
    // True, with servoAcknowledged(), when the board acknowledged the move.
    bool moveServo(int angle);
    // One shot at `angle`. False, with nothing sent, when no port is open, and
    // false when the device went away during it.
    bool shoot(int angle);

    // A sweep of `width` degrees (SweepPath), or `count` shots at `angle`:
    // the first shot now, each further one an interval after the previous
    // one's exchanges.
    void startSeries(int width);
    void startShots(int angle, int count);
    // The series' next shot now; the first of a new sweep when none runs.
    // Nothing at all when no port is open.
    void seriesShot();
    // Ends a series and puts its path back to the start.
    void stop();
    bool isSeriesRunning() const { return seriesRunning; }
    // The series' next shot waits on its timer.
    bool isNextShotDue() const { return timer.isActive(); }

    void setSweepWidth(int width);
    int sweepWidth() const { return path.width(); }
    // The pause after a series shot's exchanges, 20 ms unless set; exactly
    // that with precise pacing, within 5 % without.
    void setInterval(int ms);
    void setPrecisePacing(bool precise);
    void setFilterSource(FilterSource source);
    // Measurements per shot, 1 (as at first) to MaxPingsPerShot; from the next shot on.
    void setPingsPerShot(int pings);
    int pingsPerShot() const { return pings; }
    // The angle the board last acknowledged, where a view points; 90 at first.
    int acknowledgedAngle() const { return lastAcknowledged; }
    // The unit and mounting the shots' rows are placed and recorded with;
    // never applied to the angle sent to the board.
    void setCalibration(const Calibration &calibration);
    const Calibration &calibration() const { return unit; }
    // The board of this connection has shown that it fills its measurement replies.
    bool measurementRepliesChecked() const { return check.isChecking(); }

    // Lets the event loop run while an exchange waits, user input left
    // queued, so that a window keeps painting. Commands that arrive then are
    // put off with deferWhileExchanging().
    void setResponsive(bool responsive);
    // True, with `call` kept to be run after the exchange under way, when one is.
    bool deferWhileExchanging(std::function<void()> call);
    bool isExchanging() const { return exchanges > 0; }

    // Held by other work that serves events as it goes, such as the open of a
    // recording, for as long as it runs: as during an exchange, no exchange
    // starts meanwhile, neither a command's, put off with
    // deferWhileExchanging() until the last hold ends, nor a series shot.
    class Hold
    {
    public:
        explicit Hold(ShotController *controller);
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        ShotController *c;
    };

signals:
    void portOpened(const QString &device);
    void initialised(const QVersionNumber &firmware);
    void servoAcknowledged(int angle);
    // A series shot is about to move the servo.
    void seriesShotStarting(int angle);
    void shotTaken(const Shot &shot);
    // After a series shot: the steps taken before it.
    void seriesProgress(int step);
    void seriesEnded(ShotController::SeriesEnd why);
    // Once per connection, after the shot whose reply showed it.
    void measurementCheckingStarted();
    void deviceLost();
    // A line of the trace could not be written, after the message saying why.
    void traceFailed();
    // A line for the log, and a message for the status bar.
    void message(const QString &text);
    void statusMessage(const QString &text);

private:
    class Exchange;

    BoardLink::OpenResult opened(const BoardLink::OpenResult &result);
    bool takeShot(int angle, Shot *shot);
    bool takePings(Shot *shot, QStringList *notes, QStringList *pairs);
    void deliver(const Shot &shot);
    void paceNextShot();
    void tick();
    void endSeries(SeriesEnd why);
    void tellReplies();
    void handleDeviceLost();
    void runDeferred();

    BoardLink *boardLink = nullptr;
    Recorder *shotRecorder = nullptr;
    MeasurementCheck check;
    bool checkingFromThisShot = false; // the last shot's reply showed it
    FilterSource filterSource;
    int lastAcknowledged = 90;
    Calibration unit;
    int pings = 1;

    enum class Mode { Sweep, Fixed };
    Mode mode = Mode::Sweep;
    SweepPath path;
    int fixedAngle = 90;
    int fixedCount = 0;
    int seriesShots = 0; // shots of the series taken
    int silentShots = 0; // of them, the last ones in a row without a reply
    // Told when the series ends: replies that came too late for their
    // request, and whole measurement replies, of them those with a bad checksum.
    int lateBefore = 0;
    int measurementReplies = 0;
    int badChecksums = 0;
    bool seriesRunning = false;
    int restartFlags = 0;            // of the restart the last handshake found
    bool seriesAfterRestart = false; // the series under way straddles it
    QTimer timer;
    std::chrono::milliseconds interval{DefaultIntervalMs};
    std::chrono::steady_clock::time_point nextShot;

    int exchanges = 0;
    QList<std::function<void()>> deferred;
};

#endif // SHOTCONTROLLER_H
