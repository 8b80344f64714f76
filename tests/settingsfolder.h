// SPDX-License-Identifier: MIT
#ifndef SETTINGSFOLDER_H
#define SETTINGSFOLDER_H

#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>

// Keeps what the program under test remembers in a folder of the test's own,
// in this process and in the programs it starts, never in the user's home.
class SettingsFolder
{
public:
    SettingsFolder()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    }

    // The file the program keeps its settings in.
    QString file() const { return folder.filePath(QStringLiteral("sonarpanel/sonarpanel.conf")); }
    void applyTo(QProcessEnvironment *environment) const
    {
        environment->insert(QStringLiteral("XDG_CONFIG_HOME"), folder.path());
    }

private:
    QTemporaryDir folder;
};

#endif // SETTINGSFOLDER_H
