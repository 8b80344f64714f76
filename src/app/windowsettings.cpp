// SPDX-License-Identifier: MIT
#include "windowsettings.h"

#include "calibrationactions.h"
#include "guardzoneactions.h"
#include "mainwindowimpl.h"
#include "replayplayer.h"
#include "replaytimeline.h"
#include "trailactions.h"

#include <QDataStream>
#include <QScreen>
#include <QSettings>

#include <climits>

namespace {

const QString Grid = QStringLiteral("view/grid");
const QString DifferenceLimit = QStringLiteral("view/differenceLimit");
const QString Sector = QStringLiteral("view/sector");
const QString SectorWidth = QStringLiteral("view/sectorWidth");
const QString Device = QStringLiteral("port/lastDevice");
const QString Geometry = QStringLiteral("window/geometry");
const QString Split = QStringLiteral("window/split");
const QString Pings = QStringLiteral("measure/pingsPerShot");
const QString ReplaySpeed = QStringLiteral("replay/speed");
const QString RecentFiles = QStringLiteral("recordings/recent");
const QString ServoOffset = QStringLiteral("measure/servoOffset");
const QString ServoReversed = QStringLiteral("measure/servoReversed");
const QString Addresses = QStringLiteral("port/recentAddresses");
const QString Zone = QStringLiteral("view/guardZone");
const QString Persistence = QStringLiteral("view/persistence");
const QString EchoColours = QStringLiteral("view/echoColours");

// A file edited by hand, damaged or written by someone else may hold
// anything: what is not of the kind stored gives the fallback, a number out
// of its range the nearest end of it.
bool readBool(const QSettings &settings, const QString &key, bool fallback)
{
    const QVariant value = settings.value(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString();
    if (value.typeId() != QMetaType::QString ||
        (text != QLatin1String("true") && text != QLatin1String("false")))
        return fallback;
    return text == QLatin1String("true");
}

int readInt(const QSettings &settings, const QString &key, int fallback, int lowest = INT_MIN,
            int highest = INT_MAX)
{
    bool ok = false;
    const qlonglong value = settings.value(key).toLongLong(&ok);
    return ok ? int(qBound(qlonglong(lowest), value, qlonglong(highest))) : fallback;
}

// The toolkit's saved geometry holds, after its magic number and version, the
// frame's and the normal geometry: both must be rectangles, and the bytes
// all there, for it to be more than noise. The toolkit takes an empty or cut
// rectangle for a tiny window.
bool soundGeometry(const QByteArray &geometry)
{
    constexpr quint32 Magic = 0x1D9D0CB;
    constexpr qsizetype Whole = 4 + 2 + 2 + 16 + 16 + 4 + 1 + 1 + 4 + 16;
    QDataStream stream(geometry);
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0;
    quint16 minor = 0;
    QRect frame;
    QRect normal;
    stream >> magic >> major >> minor >> frame >> normal;
    return stream.status() == QDataStream::Ok && magic == Magic && major == 3 &&
           geometry.size() >= Whole && frame.isValid() && normal.isValid();
}

// The window where it was, on the screen it is shown on and no larger than
// that screen's room; where the stored geometry is damaged, as a new window.
void restoreGeometry(QWidget *window, const QByteArray &geometry)
{
    if (!soundGeometry(geometry) || !window->restoreGeometry(geometry))
        return;
    const QRect room = window->screen()->availableGeometry();
    QRect placed(window->pos(), window->size().boundedTo(room.size()));
    placed.moveLeft(qBound(room.left(), placed.left(), room.right() + 1 - placed.width()));
    placed.moveTop(qBound(room.top(), placed.top(), room.bottom() + 1 - placed.height()));
    if (placed != QRect(window->pos(), window->size())) {
        window->resize(placed.size());
        window->move(placed.topLeft());
    }
}

} // namespace

WindowSettings::WindowSettings(QSettings *store) : settings(store) {}

void WindowSettings::restore(MainWindowImpl *window) const
{
    MainWindowImpl::ViewOptions view = window->viewOptions();
    // The slider holds the width to its range.
    view.sectorWidth = readInt(*settings, SectorWidth, view.sectorWidth);
    view.sector = readBool(*settings, Sector, view.sector);
    view.grid = readBool(*settings, Grid, view.grid);
    view.differenceLimit = readBool(*settings, DifferenceLimit, view.differenceLimit);
    window->setViewOptions(view);
    // A word the menu does not offer leaves its choice as a new window has it.
    const Trails trails;
    window->trailActions()->setTrails(
        {Trails::persistenceNamed(settings->value(Persistence).toString())
             .value_or(trails.persistence),
         Trails::coloursNamed(settings->value(EchoColours).toString()).value_or(trails.colours)});
    // A count the menu does not offer leaves the menu's default.
    if (settings->contains(Pings))
        window->setPingsPerShot(readInt(*settings, Pings, 0));
    window->setRecentRecordings(settings->value(RecentFiles).toStringList());
    Calibration mounting;
    mounting.servoOffset = readInt(*settings, ServoOffset, 0, -180, 180);
    mounting.reversed = readBool(*settings, ServoReversed, false);
    window->calibrationActions()->setCalibration(mounting);
    // Empty for none; a zone that does not read is none too.
    window->guardZoneActions()->setZone(GuardZone::fromText(settings->value(Zone).toString()));
    if (settings->value(Geometry).typeId() == QMetaType::QByteArray)
        restoreGeometry(window, settings->value(Geometry).toByteArray());
    window->addressActions()->setRecent(settings->value(Addresses).toStringList());
    // The layout keeps the view its own width whatever is asked.
    window->setColumnSplit(readInt(*settings, Split, 0, 0, 10000));
    const int speed = readInt(*settings, ReplaySpeed, -1);
    for (const ReplayTimeline::Speed known : {ReplayTimeline::Real, ReplayTimeline::Times4,
                                              ReplayTimeline::Times16, ReplayTimeline::Fastest}) {
        if (speed == known)
            window->replayPlayer()->timeline()->setSpeed(known);
    }
}

void WindowSettings::save(const MainWindowImpl *window) const
{
    const MainWindowImpl::ViewOptions view = window->viewOptions();
    settings->setValue(Grid, view.grid);
    settings->setValue(DifferenceLimit, view.differenceLimit);
    settings->setValue(Sector, view.sector);
    settings->setValue(SectorWidth, view.sectorWidth);
    const Trails &trails = window->trailActions()->trails();
    settings->setValue(Persistence, Trails::persistenceName(trails.persistence));
    settings->setValue(EchoColours, Trails::coloursName(trails.colours));
    settings->setValue(Pings, window->pingsPerShot());
    settings->setValue(RecentFiles, window->recentRecordings());
    settings->setValue(Geometry, window->saveGeometry());
    settings->setValue(Split, window->columnSplit());
    // The mounting stays with the scanner; the air's temperature does not.
    const Calibration &calibration = window->calibrationActions()->calibration();
    settings->setValue(ServoOffset, calibration.servoOffset);
    settings->setValue(ServoReversed, calibration.reversed);
    const std::optional<GuardZone> &zone = window->guardZoneActions()->zone();
    settings->setValue(Zone, zone ? zone->text() : QString());
    settings->setValue(ReplaySpeed, int(window->replayPlayer()->timeline()->speed()));
    settings->setValue(Addresses, window->addressActions()->recent());
    // A run that opened nothing leaves the device of the run before.
    if (!window->lastDevice().isEmpty())
        settings->setValue(Device, window->lastDevice());
    settings->sync();
}

QString WindowSettings::lastDevice() const
{
    return settings->value(Device).toString();
}
