// SPDX-License-Identifier: MIT
#include "zonedialog.h"

// Edits an optional guard zone: setZone fills the fields, accept checks them, and zone reads them
// back, with the check box deciding whether there is a zone at all.
ZoneDialog::ZoneDialog(QWidget *parent) : QDialog(parent)
{
    ui.setupUi(this);
    ui.problem->hide();
}

void ZoneDialog::setZone(const std::optional<GuardZone> &zone)
{
    ui.watched->setChecked(zone.has_value());
    if (!zone)
        return;
    ui.fromBearing->setValue(zone->fromBearing);
    ui.toBearing->setValue(zone->toBearing);
    ui.nearRange->setValue(zone->nearMm);
    ui.farRange->setValue(zone->farMm);
}

std::optional<GuardZone> ZoneDialog::zone() const
{
    if (!ui.watched->isChecked())
        return std::nullopt;
    return filledIn();
}

void ZoneDialog::accept()
{
    const GuardZone zone = filledIn();
    // Only a watched zone has to be valid; with the box unchecked zone() gives none, so the fields
    // may hold anything.
    if (ui.watched->isChecked() && !zone.isValid()) {
        ui.problem->setText(
            tr("Strefa bez miejsca: kierunki musza sie roznic, najwyzej o 360 stopni, a "
               "odleglosc od musi byc mniejsza niz odleglosc do."));
        ui.problem->show();
        // Without QDialog::accept the dialog does not close, and the entries stay for correction.
        return;
    }
    QDialog::accept();
}

GuardZone ZoneDialog::filledIn() const
{
    return GuardZone{ui.fromBearing->value(), ui.toBearing->value(), ui.nearRange->value(),
                     ui.farRange->value()};
}
