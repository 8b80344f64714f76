// SPDX-License-Identifier: MIT
#include "trailactions.h"

#include <QAction>

// Joins two groups of menu actions into one Trails value: a triggered action replaces its own
// half, keeps the other from current, and goes through setTrails.
TrailActions::TrailActions(QObject *parent, const QList<QAction *> &persistence,
                           const QList<QAction *> &colours)
    : QObject(parent), persistenceChoices(persistence), colourChoices(colours)
{
    for (qsizetype i = 0; i < persistence.size(); ++i) {
        connect(persistence[i], &QAction::triggered, this, [this, i] {
            setTrails({Trails::Persistence(i), current.colours});
        });
    }
    for (qsizetype i = 0; i < colours.size(); ++i) {
        connect(colours[i], &QAction::triggered, this, [this, i] {
            setTrails({current.persistence, Trails::Colours(i)});
        });
    }
}

void TrailActions::setTrails(const Trails &trails)
{
    // Checked before the comparison, so the menu is right even when the value equals current.
    // setChecked does not emit triggered, so this cannot loop.
    persistenceChoices.at(int(trails.persistence))->setChecked(true);
    colourChoices.at(int(trails.colours))->setChecked(true);
    if (trails == current)
        return;
    current = trails;
    emit trailsChanged(current);
}
