// SPDX-License-Identifier: MIT
#ifndef TRAILS_H
#define TRAILS_H

#include "shotstore.h"

#include <QList>
#include <QRgb>
#include <QString>

#include <optional>

// How long echoes stay on the picture and how they are coloured. Ages are
// counted in the shots' own times, from the moment the picture shows.
struct Trails
{
    // As a radar's persistence. Off keeps no trail: each servo angle shows
    // only its latest shot's echo, as a radar without persistence shows only
    // its latest sweep, and an angle whose latest shot plotted nothing shows
    // nothing. A time lets each echo fade out over it. UntilCleared keeps
    // every echo, unfaded, until the view is cleared.
    enum class Persistence { Off, Seconds15, Seconds30, Minute1, Minutes3, UntilCleared };
    // Yellow is the picture's own: yellow discs outlined in red. The others
    // use colours that people with the common colour-vision deficiencies
    // tell apart (Okabe and Ito's), and the picture shows a legend of them.
    enum class Colours { Yellow, BySide, ByAge };

    Persistence persistence = Persistence::UntilCleared;
    Colours colours = Colours::Yellow;

    bool operator==(const Trails &other) const
    {
        return persistence == other.persistence && colours == other.colours;
    }
    bool operator!=(const Trails &other) const { return !(*this == other); }

    // The time over which an echo fades; 0 when echoes do not fade.
    qint64 fadeMs() const;
    // Whether the picture changes as time passes, with no shot coming.
    bool timed() const { return fadeMs() > 0 || colours == Colours::ByAge; }
    // Beyond this age nothing of an echo changes any more.
    qint64 horizonMs() const;

    // A marker's outline and fill for an echo of a side and an age in ms, as
    // unpremultiplied colours whose alpha is the fade; alpha 0 once faded out.
    QRgb outline(EchoSide side, qint64 ageMs) const;
    QRgb fill(EchoSide side, qint64 ageMs) const;

    // Colouring by age: the upper ends of the age bands in ms, newest first;
    // the last band of a picture that does not fade has no end.
    QList<qint64> ageBands() const;
    // What a legend shows: each entry's colour and text; empty for Yellow.
    struct LegendEntry
    {
        QRgb colour;
        QString text;
    };
    QList<LegendEntry> legend() const;
    // The legend's heading, empty for none.
    QString legendTitle() const;

    // The words the settings and sonarscan use: "off", "15s", "30s", "1min",
    // "3min", "cleared"; "yellow", "side", "age".
    static QString persistenceName(Persistence persistence);
    static std::optional<Persistence> persistenceNamed(const QString &name);
    static QString coloursName(Colours colours);
    static std::optional<Colours> coloursNamed(const QString &name);
    static QStringList persistenceNames();
    static QStringList coloursNames();

private:
    int band(qint64 ageMs) const;
    QRgb colour(EchoSide side, qint64 ageMs) const;
    int alpha(qint64 ageMs) const;
};

#endif // TRAILS_H
