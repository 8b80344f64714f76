// SPDX-License-Identifier: MIT
#ifndef TRAILACTIONS_H
#define TRAILACTIONS_H

#include "trails.h"

#include <QList>
#include <QObject>

class QAction;

// The "Widok" menu's choices of how long the echoes stay and how they are
// coloured, which go out together as the view's trails.
class TrailActions : public QObject
{
    Q_OBJECT

public:
    // The persistence choices in the order of Trails::Persistence, the colour
    // choices in that of Trails::Colours.
    TrailActions(QObject *parent, const QList<QAction *> &persistence,
                 const QList<QAction *> &colours);

    const Trails &trails() const { return current; }
    // As the settings give it: the menu shows it, and it is told like a choice.
    void setTrails(const Trails &trails);

signals:
    void trailsChanged(const Trails &trails);

private:
    QList<QAction *> persistenceChoices;
    QList<QAction *> colourChoices;
    Trails current;
};

#endif // TRAILACTIONS_H
