// SPDX-License-Identifier: MIT
#ifndef RECENTRECORDINGS_H
#define RECENTRECORDINGS_H

#include <QObject>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;

// The "Ostatnie nagrania" submenu of the "Plik" menu: the recordings opened
// or made lately, the newest first, at most MaxEntries of them. A file that
// is gone is left out when the menu opens. Choosing one asks for it to be
// opened.
class RecentRecordings : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxEntries = 8;

    // The submenu goes into fileMenu before `before`.
    RecentRecordings(QMenu *fileMenu, QAction *before);

    QStringList files() const { return recent; }
    // As remembered from an earlier run.
    void setFiles(const QStringList &files);
    QMenu *menu() const { return submenu; }

public slots:
    void add(const QString &fileName);

signals:
    void chosen(const QString &fileName);

private:
    void dropMissing();
    void rebuild();

    QMenu *submenu;
    QStringList recent;
};

#endif // RECENTRECORDINGS_H
