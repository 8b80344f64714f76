// SPDX-License-Identifier: MIT
#ifndef PORTLIST_H
#define PORTLIST_H

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

class QComboBox;
class QEvent;
class QKeyEvent;

// A serial device as the system describes it.
struct SystemPort
{
    QString location;
    QString description;
    QString manufacturer;
    QString serialNumber;
};

// Keeps the port list in step with the system's devices and out of reach of a
// wheel turned in passing, which would switch the device (and drop the board).
// Opening the list looks for devices again; nothing is ever opened or closed
// by that, and the entries the list starts with stay where they are. The list
// always ends with the built-in emulated board, for trying the program
// without one.
class PortList : public QObject
{
    Q_OBJECT

public:
    using Lister = std::function<QList<SystemPort>()>;

    // Fills in the system's devices at once.
    explicit PortList(QComboBox *list, Lister lister = &PortList::availablePorts);

    void setLister(Lister lister);
    // New devices are appended; devices gone are dropped unless they are
    // among the list's first entries or the current one.
    void refresh();
    // The device's entry, added when missing; a description becomes its tooltip.
    int entryFor(const QString &device, const QString &description = QString());
    // The last entry, which stands for the emulated board rather than a device.
    bool isDemo(int index) const;

    static QString demoText();

    static QList<SystemPort> availablePorts();
    static QString describe(const SystemPort &port);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static bool opensPopup(const QKeyEvent *event);
    // Before the emulated board's entry, which stays last.
    int addDevice(const QString &device);
    void dimMissingDevices(const QSet<QString> &present);

    QComboBox *list;
    Lister lister;
    int fixedEntries;
};

#endif // PORTLIST_H
