// SPDX-License-Identifier: MIT
#include "recentrecordings.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

// Keeps a short list of file names and mirrors it as the entries of a submenu. A change edits the
// list first and then rebuilds the whole submenu from it, so the two agree. Opening the parent
// menu first prunes the names whose files are gone, and picking an entry emits its stored name
// through chosen().
RecentRecordings::RecentRecordings(QMenu *fileMenu, QAction *before)
    : QObject(fileMenu), submenu(new QMenu(tr("Ostatnie nagrania"), fileMenu))
{
    submenu->setObjectName(QStringLiteral("menuOstatnieNagrania"));
    fileMenu->insertMenu(before, submenu);
    connect(fileMenu, &QMenu::aboutToShow, this, &RecentRecordings::dropMissing);
    rebuild();
}

void RecentRecordings::setFiles(const QStringList &files)
{
    recent.clear();
    for (const QString &file : files) {
        // The given order stays and the first of any duplicates wins; with eight names kept, the
        // rest are passed over.
        if (!file.isEmpty() && !recent.contains(file) && recent.size() < MaxEntries)
            recent.append(file);
    }
    rebuild();
}

// By the absolute name, so that one file is one entry however it was named.
void RecentRecordings::add(const QString &fileName)
{
    const QString file = QFileInfo(fileName).absoluteFilePath();
    recent.removeAll(file);
    recent.prepend(file);
    while (recent.size() > MaxEntries)
        recent.removeLast();
    rebuild();
}

void RecentRecordings::dropMissing()
{
    const qsizetype before = recent.size();
    recent.removeIf([](const QString &file) { return !QFileInfo(file).isFile(); });
    if (recent.size() != before)
        rebuild();
}

// The file's name, numbered for the keyboard; its folder in the tooltip.
void RecentRecordings::rebuild()
{
    submenu->clear();
    for (int i = 0; i < recent.size(); ++i) {
        const QString file = recent.at(i);
        QAction *entry =
            submenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(file).fileName()));
        entry->setToolTip(file);
        entry->setStatusTip(file);
        // Captured by value, as the list may have changed by the time the entry is triggered.
        connect(entry, &QAction::triggered, this, [this, file] { emit chosen(file); });
    }
    submenu->setToolTipsVisible(true);
    submenu->menuAction()->setEnabled(!recent.isEmpty());
}
