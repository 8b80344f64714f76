// SPDX-License-Identifier: MIT
#include "cursorreadout.h"

#include "replaytimeline.h"
#include "rysowanie.h"
#include "zonemessages.h"

#include <cmath>

// Shows in a label what the sonar view reports about the cursor and the ruler. Each of the view's
// four signals sets or clears one of two texts, point and measure, and refresh() joins them, so
// that either can go without losing the other.
CursorReadout::CursorReadout(rysowanie *sonarView, QWidget *parent)
    : QLabel(parent), view(sonarView)
{
    connect(view, &rysowanie::pointed, this, &CursorReadout::showPoint);
    connect(view, &rysowanie::pointedAway, this, &CursorReadout::clearPoint);
    connect(view, &rysowanie::measured, this, &CursorReadout::showRuler);
    connect(view, &rysowanie::measureCleared, this, &CursorReadout::clearRuler);
}

double CursorReadout::bearing(const QPointF &mm)
{
    return bearingOf(mm);
}

QString CursorReadout::pointText(const QPointF &mm)
{
    return tr("%1\u00b0, %2 mm od osi (x %3, y %4 mm)")
        .arg(bearing(mm), 0, 'f', 1)
        .arg(std::hypot(mm.x(), mm.y()), 0, 'f', 0)
        .arg(mm.x(), 0, 'f', 0)
        .arg(mm.y(), 0, 'f', 0);
}

QString CursorReadout::rulerText(const QPointF &from, const QPointF &to)
{
    // The bearing is that of the difference, so it is the direction seen from the first end: from
    // (10, 20) to (40, 60) gives d = (30, 40), 50 mm long.
    const QPointF d = to - from;
    return tr("Miarka: %1 mm, kierunek %2\u00b0")
        .arg(std::hypot(d.x(), d.y()), 0, 'f', 0)
        .arg(bearing(d), 0, 'f', 1);
}

// The echo's own place, where the recording puts it, and its shot.
QString CursorReadout::echoText(qsizetype echo) const
{
    const ShotStore &store = view->shots();
    // The index must be valid in the store as it is now; showPoint() passes one that echoAt() has
    // just found.
    const StoredEcho &stored = store.echoes().at(echo);
    const RecordingRow &shot = store.shots().at(stored.shot);
    const QString side = ZoneMessages::sideName(stored.side);
    QString text = tr("echo strzalu %1: %2, %3, %4/%5, x %6, y %7 mm")
                       .arg(stored.shot + 1)
                       .arg(ReplayTimeline::timeText(shot.timeMs), side)
                       .arg(shot.left)
                       .arg(shot.right)
                       .arg(stored.mm.x(), 0, 'f', 0)
                       .arg(stored.mm.y(), 0, 'f', 0);
    // Added after the arg() calls, so that a "%1" typed in a note is not taken for a placeholder.
    if (!shot.note.isEmpty())
        text += QStringLiteral(", ") + shot.note;
    return text;
}

void CursorReadout::showPoint(const QPointF &mm)
{
    point = pointText(mm);
    // The signal brings millimetres but echoAt() wants widget pixels, so the point goes back
    // through the view's present zoom and pan.
    const std::optional<qsizetype> echo = view->echoAt(view->viewTransform().mmToPixels(mm));
    if (echo)
        point += QStringLiteral(" \u00b7 ") + echoText(*echo);
    refresh();
}

void CursorReadout::showRuler(const QPointF &from, const QPointF &to)
{
    measure = rulerText(from, to);
    refresh();
}

void CursorReadout::clearPoint()
{
    point.clear();
    refresh();
}

void CursorReadout::clearRuler()
{
    measure.clear();
    refresh();
}

void CursorReadout::refresh()
{
    // The ruler comes first. The separator appears only when both texts are there, and with
    // neither the label is empty.
    setText(measure.isEmpty()
                ? point
                : (point.isEmpty() ? measure : measure + QStringLiteral(" \u00b7 ") + point));
}
