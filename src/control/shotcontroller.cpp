// SPDX-License-Identifier: MIT
#include "shotcontroller.h"

#include "linkmessages.h"

#include "protocol.h"
#include "recorder.h"
#include "wiretrace.h"

#include <QCoreApplication>

#include <algorithm>

#include <thread>

// Put-off commands run once the outermost hold has returned to the event loop.
ShotController::Hold::Hold(ShotController *controller) : c(controller)
{
    ++c->exchanges;
}

ShotController::Hold::~Hold()
{
    if (--c->exchanges == 0 && !c->deferred.isEmpty())
        QMetaObject::invokeMethod(c, &ShotController::runDeferred, Qt::QueuedConnection);
}

// Marks the time a command is talking to the board.
class ShotController::Exchange : public Hold
{
public:
    using Hold::Hold;
};

ShotController::ShotController(QObject *parent)
    : QObject(parent), boardLink(new BoardLink(this)), shotRecorder(new Recorder(this)),
      filterSource([] { return true; })
{
    qRegisterMetaType<Shot>();
    timer.setTimerType(Qt::CoarseTimer);
    // Off until a caller names a folder and turns it on: a controller made
    // by a tool or a test writes nowhere by itself.
    shotRecorder->setEnabled(false);
    setInterval(DefaultIntervalMs);
    connect(&timer, &QTimer::timeout, this, &ShotController::tick);
    connect(boardLink, &BoardLink::requestNotSent, this,
            [this] { emit message(LinkMessages::requestNotSent()); });
    connect(boardLink, &BoardLink::traceFailed, this, [this](const QString &fileName, int error) {
        emit message(LinkMessages::traceFailed(fileName, error));
    });
    connect(boardLink, &BoardLink::deviceLost, this, &ShotController::handleDeviceLost);
    connect(boardLink, &BoardLink::traceFailed, this, &ShotController::traceFailed);
}

ShotController::~ShotController() = default;

// --- The line ------------------------------------------------------------------

BoardLink::OpenResult ShotController::open(const QString &device)
{
    return opened(boardLink->open(device));
}

// An open port is closed first, as open(device) closes it: opened again, it
// is a new connection, and its board is greeted afresh.
BoardLink::OpenResult ShotController::open()
{
    boardLink->close();
    return opened(boardLink->open());
}

BoardLink::OpenResult ShotController::opened(const BoardLink::OpenResult &result)
{
    if (result.opened) {
        shotRecorder->end();
        check.reset();
        shotRecorder->setMeasurementRepliesChecked(false);
        shotRecorder->setDevice(boardLink->deviceFile());
        shotRecorder->setFirmware(QString());
        emit portOpened(boardLink->deviceFile());
    }
    return result;
}

void ShotController::close()
{
    boardLink->close();
    timer.stop();
    if (!boardLink->isOpen())
        shotRecorder->end();
}

bool ShotController::isOpen() const
{
    return boardLink->isOpen();
}

void ShotController::setPortName(const QString &device)
{
    boardLink->setPortName(device);
}

QString ShotController::deviceFile() const
{
    return boardLink->deviceFile();
}

void ShotController::setBootWait(int ms)
{
    boardLink->setBootWait(ms);
}

void ShotController::setCancelCheck(std::function<bool()> check)
{
    boardLink->setCancelCheck(std::move(check));
}

bool ShotController::handshakeCancelled() const
{
    return boardLink->handshakeCancelled();
}

bool ShotController::traceTo(const QString &fileName, QString *error)
{
    return boardLink->traceTo(fileName, error);
}

void ShotController::traceTo(std::unique_ptr<WireTrace> opened)
{
    boardLink->traceTo(std::move(opened));
}

QString ShotController::failureReason() const
{
    return LinkMessages::reason(boardLink->failure());
}

const QByteArray &ShotController::lastRequest() const
{
    return boardLink->lastRequest();
}

void ShotController::send(unsigned char command, unsigned char argument)
{
    boardLink->send(command, argument);
}

QByteArray ShotController::receive()
{
    Exchange exchange(this);
    return boardLink->receive();
}

QVersionNumber ShotController::initialise()
{
    Exchange exchange(this);
    const QVersionNumber firmware = boardLink->initialise();
    // A board greeted before since it started has been found by someone already.
    const BoardLink::Start start = boardLink->boardStart();
    const bool poweredOn = start.restartFlags & protocol::RestartPowerOn;
    restartFlags = start.greetingsBefore == 0 && !poweredOn ? start.restartFlags : 0;
    seriesAfterRestart = seriesAfterRestart || (restartFlags != 0 && seriesRunning);
    if (!firmware.isNull()) {
        shotRecorder->setFirmware(firmware.toString());
        emit initialised(firmware);
    }
    return firmware;
}

QString ShotController::restartReport() const
{
    return restartFlags != 0 ? LinkMessages::restarted(restartFlags) : QString();
}

bool ShotController::moveServo(int angle)
{
    Exchange exchange(this);
    if (!boardLink->moveServo(static_cast<unsigned char>(angle)))
        return false;
    lastAcknowledged = angle;
    emit servoAcknowledged(angle);
    return true;
}

void ShotController::handleDeviceLost()
{
    shotRecorder->end();
    emit deviceLost();
    if (seriesRunning)
        endSeries(SeriesEnd::DeviceLost);
}

// --- A shot --------------------------------------------------------------------

bool ShotController::shoot(int angle)
{
    if (!isOpen())
        return false;
    Shot shot;
    if (!takeShot(angle, &shot))
        return false;
    deliver(shot);
    return true;
}

void ShotController::setCalibration(const Calibration &calibration)
{
    unit = calibration;
    shotRecorder->setCalibration(calibration);
}

namespace {

// Of an even count the lower middle one, so that it is a range the board sent.
int median(QList<int> values)
{
    std::sort(values.begin(), values.end());
    return values.at((values.size() - 1) / 2);
}

} // namespace

// The servo first, then the measurements wherever the servo is. False when
// the device went away: the loss is the news, not the missing reply.
bool ShotController::takeShot(int angle, Shot *shot)
{
    Exchange exchange(this);
    shot->angle = angle;
    shot->servoAcknowledged = moveServo(angle);
    if (!isOpen())
        return false;
    const bool wasChecking = check.isChecking();
    QStringList notes;
    QStringList pairs;
    if (!takePings(shot, &notes, &pairs))
        return false;
    shot->filter = filterSource();
    shot->row = shot->answered ? RecordingRow::measurement(0, lastAcknowledged, shot->left,
                                                           shot->right, shot->filter, unit)
                               : RecordingRow::noReply(0, lastAcknowledged, shot->filter);
    for (const QString &note : std::as_const(notes))
        shot->row.addNote(note);
    if (!shot->servoAcknowledged)
        shot->row.markServoNotAcknowledged();
    if (seriesRunning && seriesAfterRestart)
        shot->row.addNote(QLatin1String(AfterRestartNote));
    if (pairs.size() > 1)
        shot->row.addNote(QStringLiteral("pings ") + pairs.join(QLatin1Char(' ')));
    checkingFromThisShot = !wasChecking && check.isChecking();
    return true;
}

// Each ping's verdict note once, in the order first met. The count is the
// one set when the shot began, whatever a command put off meanwhile sets.
bool ShotController::takePings(Shot *shot, QStringList *notes, QStringList *pairs)
{
    const int count = pings;
    QList<int> lefts;
    QList<int> rights;
    for (int ping = 0; ping < count; ++ping) {
        shot->reply = boardLink->measure();
        if (!isOpen())
            return false;
        if (shot->reply.size() == protocol::ReplySize) {
            ++measurementReplies;
            badChecksums += !protocol::checksumOk(shot->reply);
        }
        const MeasurementCheck::Verdict verdict =
            check.take(shot->reply, boardLink->lastReplyHadMoreBytes());
        if (!verdict.note.isEmpty() && !notes->contains(verdict.note))
            notes->append(verdict.note);
        if (!verdict.answered) {
            pairs->append(QStringLiteral("-"));
            continue;
        }
        lefts.append(protocol::leftRange(shot->reply));
        rights.append(protocol::rightRange(shot->reply));
        pairs->append(QStringLiteral("%1/%2").arg(lefts.last()).arg(rights.last()));
    }
    shot->pingsAnswered = int(lefts.size());
    shot->answered = !lefts.isEmpty();
    if (shot->answered) {
        shot->left = median(lefts);
        shot->right = median(rights);
    }
    return true;
}

void ShotController::deliver(const Shot &shot)
{
    shotRecorder->record(shot.row);
    if (checkingFromThisShot)
        shotRecorder->setMeasurementRepliesChecked(true);
    emit shotTaken(shot);
    if (checkingFromThisShot)
        emit measurementCheckingStarted();
    if (!shot.answered)
        emit statusMessage(tr("Brak odpowiedzi na pomiar"));
}

// --- A series ------------------------------------------------------------------

void ShotController::startSeries(int width)
{
    stop();
    mode = Mode::Sweep;
    path.setWidth(width);
    seriesShot();
}

void ShotController::startShots(int angle, int count)
{
    stop();
    mode = Mode::Fixed;
    fixedAngle = angle;
    fixedCount = count;
    seriesShot();
}

void ShotController::seriesShot()
{
    if (!isOpen())
        return;
    if (!seriesRunning) {
        lateBefore = boardLink->lateReplies();
        measurementReplies = 0;
        badChecksums = 0;
    }
    seriesRunning = true;
    const int angle = mode == Mode::Sweep ? path.angle() : fixedAngle;
    emit seriesShotStarting(angle);
    Shot shot;
    if (!takeShot(angle, &shot))
        return; // the device went away, and the series with it
    // Started after the exchanges, so that shots never overlap and keep their gap.
    paceNextShot();
    deliver(shot);
    if (!seriesRunning)
        return; // stopped by whoever was shown the shot
    const int step = mode == Mode::Sweep ? path.step() : seriesShots;
    ++seriesShots;
    silentShots = shot.answered ? 0 : silentShots + 1;
    emit seriesProgress(step);
    if (silentShots >= SilentShotsToStop) {
        const QString reason = tr("Seria przerwana: plytka nie odpowiada");
        emit message(reason);
        emit statusMessage(reason);
        endSeries(SeriesEnd::BoardSilent);
    } else if (mode == Mode::Sweep ? path.atEnd() : seriesShots >= fixedCount) {
        endSeries(SeriesEnd::Complete);
    } else if (mode == Mode::Sweep) {
        path.advance();
    }
}

void ShotController::paceNextShot()
{
    nextShot = std::chrono::steady_clock::now() + interval;
    timer.start();
}

namespace {

// A sleeping thread wakes a tenth of a millisecond late on a quiet machine and
// several tenths on a busy one, 2 % of a shot's gap: the last stretch is
// waited awake.
void waitUntil(std::chrono::steady_clock::time_point due)
{
    constexpr std::chrono::microseconds awake(300);
    std::this_thread::sleep_until(due - awake);
    while (std::chrono::steady_clock::now() < due) {
    }
}

} // namespace

// Never inside a shot's exchange wait: that shot paces the next one itself.
void ShotController::tick()
{
    if (isExchanging())
        return;
    if (timer.timerType() == Qt::PreciseTimer)
        waitUntil(nextShot);
    nextShot = std::chrono::steady_clock::now() + interval;
    seriesShot();
}

void ShotController::stop()
{
    endSeries(SeriesEnd::Stopped);
}

void ShotController::endSeries(SeriesEnd why)
{
    timer.stop();
    path.reset();
    seriesShots = 0;
    silentShots = 0;
    const bool wasRunning = seriesRunning;
    seriesRunning = false;
    seriesAfterRestart = false;
    if (!wasRunning)
        return;
    tellReplies();
    emit seriesEnded(why);
}

// Once a series: what the user would otherwise not learn outside a trace
// or the recording's notes.
void ShotController::tellReplies()
{
    const int late = boardLink->lateReplies() - lateBefore;
    if (late > 0)
        emit message(tr("odpowiedzi po czasie, pominiete: %1").arg(late));
    if (2 * badChecksums > measurementReplies)
        emit message(tr("%1 z %2 odpowiedzi na pomiar z bledna suma kontrolna")
                         .arg(badChecksums)
                         .arg(measurementReplies));
}

void ShotController::setSweepWidth(int width)
{
    path.setWidth(width);
}

void ShotController::setInterval(int ms)
{
    interval = std::chrono::milliseconds(ms);
    const bool precise = timer.timerType() == Qt::PreciseTimer;
    timer.setInterval(precise ? qMax(0, ms - 1) : ms);
}

// The event loop wakes up to a millisecond late, a third of a second over a
// sweep: a precise timer wakes a millisecond early and the rest is waited
// exactly. The toolkit's coarse timer fires within 5 % of the interval
// either way.
void ShotController::setPrecisePacing(bool precise)
{
    timer.setTimerType(precise ? Qt::PreciseTimer : Qt::CoarseTimer);
    setInterval(int(interval.count()));
}

void ShotController::setPingsPerShot(int count)
{
    pings = qBound(1, count, MaxPingsPerShot);
}

void ShotController::setFilterSource(FilterSource source)
{
    filterSource = std::move(source);
}

// --- Waiting -------------------------------------------------------------------

void ShotController::setResponsive(bool responsive)
{
    if (responsive)
        boardLink->setWaitHandler(
            [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    else
        boardLink->setWaitHandler(nullptr);
}

bool ShotController::deferWhileExchanging(std::function<void()> call)
{
    if (!isExchanging())
        return false;
    deferred.append(std::move(call));
    return true;
}

void ShotController::runDeferred()
{
    const QList<std::function<void()>> calls = std::exchange(deferred, {});
    for (const std::function<void()> &call : calls)
        call();
}
