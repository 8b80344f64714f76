// SPDX-License-Identifier: MIT
#include "trails.h"

#include <QCoreApplication>

#include <array>
#include <limits>
#include <utility>

namespace {

// Okabe and Ito's colours.
constexpr QRgb Orange = qRgb(230, 159, 0);
constexpr QRgb SkyBlue = qRgb(86, 180, 233);
constexpr QRgb BluishGreen = qRgb(0, 158, 115);
constexpr QRgb Yellow = qRgb(240, 228, 66);
constexpr QRgb Blue = qRgb(0, 114, 178);
constexpr QRgb ReddishPurple = qRgb(204, 121, 167);
// Newest first: light to dark, and yellow to blue, the axis that red-green
// deficiencies keep.
constexpr std::array<QRgb, 4> AgeColours{Yellow, Orange, ReddishPurple, Blue};

// Times and ages are in milliseconds, so 3 * Minute is 180000.
constexpr qint64 Second = 1000;
constexpr qint64 Minute = 60 * Second;

// Read in both directions, by nameOf() and valueNamed(); a choice without a row here would have no
// name and could not be found by one.
const std::array<std::pair<Trails::Persistence, const char *>, 6> PersistenceNames{{
    {Trails::Persistence::Off, "off"},
    {Trails::Persistence::Seconds15, "15s"},
    {Trails::Persistence::Seconds30, "30s"},
    {Trails::Persistence::Minute1, "1min"},
    {Trails::Persistence::Minutes3, "3min"},
    {Trails::Persistence::UntilCleared, "cleared"},
}};

const std::array<std::pair<Trails::Colours, const char *>, 3> ColoursNames{{
    {Trails::Colours::Yellow, "yellow"},
    {Trails::Colours::BySide, "side"},
    {Trails::Colours::ByAge, "age"},
}};

// Gives a null string for a value that the table lacks.
template <typename Names, typename Value> QString nameOf(const Names &names, Value value)
{
    for (const auto &[known, name] : names) {
        if (known == value)
            return QLatin1String(name);
    }
    return QString();
}

// Value comes first because it cannot be deduced from the arguments: callers name it and leave
// Names to the compiler. The match is exact, case included.
template <typename Value, typename Names>
std::optional<Value> valueNamed(const Names &names, const QString &name)
{
    for (const auto &[known, text] : names) {
        if (name == QLatin1String(text))
            return known;
    }
    return std::nullopt;
}

template <typename Names> QStringList allNames(const Names &names)
{
    QStringList list;
    for (const auto &entry : names)
        list << QLatin1String(entry.second);
    return list;
}

// "20 s", "1 min": the band ends are whole seconds below a minute and whole
// minutes above.
QString duration(qint64 ms)
{
    if (ms < Minute)
        return QCoreApplication::translate("Trails", "%1 s").arg(ms / Second);
    return QCoreApplication::translate("Trails", "%1 min").arg(ms / Minute);
}

} // namespace

// 0 stands for no fading, so callers test for it before they divide by the result.
qint64 Trails::fadeMs() const
{
    switch (persistence) {
    case Persistence::Seconds15:
        return 15 * Second;
    case Persistence::Seconds30:
        return 30 * Second;
    case Persistence::Minute1:
        return Minute;
    case Persistence::Minutes3:
        return 3 * Minute;
    case Persistence::Off:
    case Persistence::UntilCleared:
        break;
    }
    return 0;
}

// The age from which an echo's look stays the same. Without fading, colouring by age settles at
// the last but one band end, 3 minutes, since the band after it has no end; the other colourings
// do not depend on age and give 0.
qint64 Trails::horizonMs() const
{
    if (fadeMs() > 0)
        return fadeMs();
    return colours == Colours::ByAge ? ageBands().at(ageBands().size() - 2) : 0;
}

// A fading picture splits its time in three; one that keeps its echoes has
// bands at the lengths of the fading choices.
QList<qint64> Trails::ageBands() const
{
    const qint64 fade = fadeMs();
    // A fade of 15 s gives ends at 5000, 10000 and 15000 ms.
    if (fade > 0)
        return {fade / 3, 2 * fade / 3, fade};
    return {15 * Second, Minute, 3 * Minute, std::numeric_limits<qint64>::max()};
}

// Each end belongs to the next band: with a fade of 15 s, an age of 4999 ms is in band 0 and 5000
// ms in band 1. Negative ages fall in band 0, and ages past the last end stay in the last band.
int Trails::band(qint64 ageMs) const
{
    const QList<qint64> ends = ageBands();
    for (int i = 0; i < ends.size(); ++i) {
        if (ageMs < ends[i])
            return i;
    }
    return int(ends.size()) - 1;
}

int Trails::alpha(qint64 ageMs) const
{
    const qint64 fade = fadeMs();
    // Catches the zero fade before the division below, and negative ages, which would give more
    // than 255.
    if (fade == 0 || ageMs <= 0)
        return 255;
    if (ageMs >= fade)
        return 0;
    // Adding half the divisor rounds to nearest: at 7500 ms of a 15000 ms fade, (1912500 + 7500) /
    // 15000 is 128.
    return int((255 * (fade - ageMs) + fade / 2) / fade);
}

QRgb Trails::colour(EchoSide side, qint64 ageMs) const
{
    // band() gives at most 3, the last index of AgeColours; a further band in ageBands() needs a
    // further colour. A fading picture has three bands and so never reaches Blue.
    if (colours == Colours::ByAge)
        return AgeColours[band(ageMs)];
    switch (side) {
    case EchoSide::Left:
        return Orange;
    case EchoSide::Right:
        return SkyBlue;
    case EchoSide::Both:
        break;
    }
    return BluishGreen;
}

// colour() has no case for Colours::Yellow and would answer with a side's colour, so that choice
// is settled here first. The alpha from the age then replaces the opaque one.
QRgb Trails::outline(EchoSide side, qint64 ageMs) const
{
    const QRgb rgb = colours == Colours::Yellow ? qRgb(255, 0, 0) : colour(side, ageMs);
    return qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), alpha(ageMs));
}

QRgb Trails::fill(EchoSide side, qint64 ageMs) const
{
    const QRgb rgb = colours == Colours::Yellow ? qRgb(255, 255, 0) : colour(side, ageMs);
    return qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), alpha(ageMs));
}

// Entries follow ageBands() and AgeColours index by index, so the legend matches what band()
// picks. A fade of 30 s reads "do 10 s", "do 20 s", "do 30 s".
QList<Trails::LegendEntry> Trails::legend() const
{
    switch (colours) {
    case Colours::Yellow:
        break;
    case Colours::BySide:
        return {{Orange, QCoreApplication::translate("Trails", "Lewy")},
                {SkyBlue, QCoreApplication::translate("Trails", "Prawy")},
                {BluishGreen, QCoreApplication::translate("Trails", "oba jednakowo")}};
    case Colours::ByAge: {
        QList<LegendEntry> entries;
        const QList<qint64> ends = ageBands();
        for (int i = 0; i < ends.size(); ++i) {
            // The open last band has to be told apart before duration(), which would print its end
            // as a huge number of minutes.
            const QString text =
                ends[i] == std::numeric_limits<qint64>::max()
                    ? QCoreApplication::translate("Trails", "starsze")
                    : QCoreApplication::translate("Trails", "do %1").arg(duration(ends[i]));
            entries.append({AgeColours[i], text});
        }
        return entries;
    }
    }
    return {};
}

// Null for the same choice that leaves legend() empty.
QString Trails::legendTitle() const
{
    switch (colours) {
    case Colours::Yellow:
        break;
    case Colours::BySide:
        return QCoreApplication::translate("Trails", "Echo blizej:");
    case Colours::ByAge:
        return QCoreApplication::translate("Trails", "Wiek echa:");
    }
    return QString();
}

QString Trails::persistenceName(Persistence persistence)
{
    return nameOf(PersistenceNames, persistence);
}

std::optional<Trails::Persistence> Trails::persistenceNamed(const QString &name)
{
    return valueNamed<Persistence>(PersistenceNames, name);
}

QString Trails::coloursName(Colours colours)
{
    return nameOf(ColoursNames, colours);
}

std::optional<Trails::Colours> Trails::coloursNamed(const QString &name)
{
    return valueNamed<Colours>(ColoursNames, name);
}

// In the table's order, from "off" to "cleared"; each name is one that persistenceNamed() accepts.
QStringList Trails::persistenceNames()
{
    return allNames(PersistenceNames);
}

QStringList Trails::coloursNames()
{
    return allNames(ColoursNames);
}
