// SPDX-License-Identifier: MIT
#ifndef GUARDZONEACTIONS_H
#define GUARDZONEACTIONS_H

#include "guardzone.h"

#include <QObject>
#include <QString>

#include <optional>

class QAction;
class QWidget;
class rysowanie;
struct Calibration;
struct RecordingRow;

// "Pomiar" > "Strefa ochronna...": the zone set in its dialog, drawn on the
// view, and watched over the live shots. An echo that comes into it flashes
// the zone and is told once, "Alarm: ..."; the zone is armed again by a shot
// that sees it clear.
class GuardZoneActions : public QObject
{
    Q_OBJECT

public:
    GuardZoneActions(QWidget *window, QAction *action, rysowanie *view);

    const std::optional<GuardZone> &zone() const { return current; }
    // As the settings give it, or the dialog: told, drawn and armed.
    void setZone(const std::optional<GuardZone> &zone);

signals:
    void message(const QString &text);

public slots:
    void ask();
    // A live shot, placed as the view places it.
    void shotTaken(const RecordingRow &row, const Calibration &calibration);

private:
    QWidget *window;
    rysowanie *view;
    std::optional<GuardZone> current;
    ZoneWatch watch;
};

#endif // GUARDZONEACTIONS_H
