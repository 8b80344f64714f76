// SPDX-License-Identifier: MIT
#include "portlist.h"

#include <QBrush>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSerialPortInfo>
#include <QSet>
#include <QSignalBlocker>

namespace {

// Marks an entry that a listing of the system put there or described.
constexpr int FoundRole = Qt::UserRole + 1;
// Marks the emulated board's entry.
constexpr int DemoRole = Qt::UserRole + 2;

QString orNone(const QString &text)
{
    return text.isEmpty() ? PortList::tr("brak") : text;
}

} // namespace

PortList::PortList(QComboBox *comboBox, Lister portLister)
    : QObject(comboBox), list(comboBox), lister(std::move(portLister)),
      fixedEntries(comboBox->count())
{
    list->addItem(demoText());
    list->setItemData(list->count() - 1, true, DemoRole);
    list->setItemData(list->count() - 1, tr("Symulowana plytka z przykladowym pokojem, jak --demo"),
                      Qt::ToolTipRole);
    list->installEventFilter(this);
    refresh();
}

QString PortList::demoText()
{
    return tr("demo (symulowana plytka)");
}

bool PortList::isDemo(int index) const
{
    return list->itemData(index, DemoRole).toBool();
}

int PortList::addDevice(const QString &device)
{
    // An entry put above the current one renumbers it, which the list would
    // report as a new choice.
    const QSignalBlocker sameChoice(list);
    const int index = list->count() - 1;
    list->insertItem(index, device);
    return index;
}

void PortList::setLister(Lister portLister)
{
    lister = std::move(portLister);
}

QList<SystemPort> PortList::availablePorts()
{
    QList<SystemPort> ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        ports.append(
            {info.systemLocation(), info.description(), info.manufacturer(), info.serialNumber()});
    return ports;
}

QString PortList::describe(const SystemPort &port)
{
    return tr("Opis: %1\nProducent: %2\nNumer seryjny: %3")
        .arg(orNone(port.description), orNone(port.manufacturer), orNone(port.serialNumber));
}

void PortList::refresh()
{
    QSet<QString> present;
    for (const SystemPort &port : lister()) {
        present.insert(port.location);
        int index = list->findText(port.location);
        if (index < 0)
            index = addDevice(port.location);
        list->setItemData(index, describe(port), Qt::ToolTipRole);
        list->setItemData(index, true, FoundRole);
    }
    // Removing an entry above the current one renumbers the current entry,
    // which the list would report as a new choice.
    const QSignalBlocker sameChoice(list);
    for (int i = list->count() - 1; i >= 0; --i) {
        if (!list->itemData(i, FoundRole).toBool() || present.contains(list->itemText(i)))
            continue;
        if (i >= fixedEntries && i != list->currentIndex())
            list->removeItem(i);
        else
            list->setItemData(i, QVariant(), Qt::ToolTipRole);
    }
    dimMissingDevices(present);
}

// The list's own devices keep their places; those the system does not have
// are dimmed and say so, lest a laptop's user pick a serial port it lacks.
// The first entry is the prompt, no device.
void PortList::dimMissingDevices(const QSet<QString> &present)
{
    const QBrush dimmed = list->palette().brush(QPalette::Disabled, QPalette::Text);
    for (int i = 1; i < fixedEntries; ++i) {
        const QString device = list->itemText(i);
        const bool there = present.contains(device);
        list->setItemData(i, there ? QVariant() : QVariant(dimmed), Qt::ForegroundRole);
        if (!there)
            list->setItemData(i, tr("Brak urzadzenia %1 w tym komputerze").arg(device),
                              Qt::ToolTipRole);
    }
}

int PortList::entryFor(const QString &device, const QString &description)
{
    int index = list->findText(device);
    if (index < 0 || isDemo(index))
        index = addDevice(device);
    if (!description.isEmpty())
        list->setItemData(index, description, Qt::ToolTipRole);
    return index;
}

// The keys with which QComboBox opens its list.
bool PortList::opensPopup(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F4:
        return event->modifiers() == Qt::NoModifier;
    case Qt::Key_Down:
        return event->modifiers() & Qt::AltModifier;
    case Qt::Key_Space:
    case Qt::Key_Select:
        return true;
    default:
        return false;
    }
}

// Refreshed before the list sees the event, so the popup it opens shows the
// devices of the moment.
bool PortList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != list)
        return false;
    switch (event->type()) {
    case QEvent::Wheel:
        if (!list->hasFocus()) {
            event->ignore();
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            refresh();
        break;
    case QEvent::KeyPress:
        if (opensPopup(static_cast<QKeyEvent *>(event)))
            refresh();
        break;
    default:
        break;
    }
    return false;
}
