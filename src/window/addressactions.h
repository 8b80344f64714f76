// SPDX-License-Identifier: MIT
#ifndef ADDRESSACTIONS_H
#define ADDRESSACTIONS_H

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// "Polacz z adresem...": a board on the network, tcp://HOST:PORT or
// rfc2217://HOST:PORT, typed in or taken from the last few used, which are
// remembered with the settings.
class AddressActions : public QObject
{
    Q_OBJECT

public:
    static constexpr int Remembered = 8;

    // Asks for an address with the parameters of QInputDialog::getItem: the
    // parent, the title, the label, the offered items and the one shown;
    // an empty string when the user cancels.
    using AddressDialog =
        std::function<QString(QWidget *, const QString &, const QString &, const QStringList &)>;

    explicit AddressActions(QWidget *window);

    void setDialog(AddressDialog dialog);
    QStringList recent() const { return used; }
    // The list as stored, cut to what is kept and without what is no address.
    void setRecent(const QStringList &addresses);

public slots:
    void ask();
    // Connects to the address when it is one, and puts it first in the list.
    void connectTo(const QString &address);

signals:
    void chosen(const QString &address);
    void message(const QString &text);
    void statusMessage(const QString &text);

private:
    QWidget *window;
    AddressDialog dialog;
    QStringList used;
};

#endif // ADDRESSACTIONS_H
