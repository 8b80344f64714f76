// SPDX-License-Identifier: MIT
#ifndef ZONEDIALOG_H
#define ZONEDIALOG_H

#include "guardzone.h"
#include "ui_zonedialog.h"

#include <QDialog>

#include <optional>

// "Strefa ochronna...": whether a guard zone is watched, and its bearings
// and ranges. A zone with no room in it is refused, saying why, and the
// dialog stays open.
class ZoneDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ZoneDialog(QWidget *parent = nullptr);

    // None: the zone is off, the fields keep their last values.
    void setZone(const std::optional<GuardZone> &zone);
    // As filled in; none while it is off.
    std::optional<GuardZone> zone() const;

    Ui::ZoneDialog ui;

public slots:
    void accept() override;

private:
    GuardZone filledIn() const;
};

#endif // ZONEDIALOG_H
