// SPDX-License-Identifier: MIT
#ifndef RECORDINGACTIONS_H
#define RECORDINGACTIONS_H

#include <QObject>
#include <QString>

#include <functional>

class OpenProgress;
class QAction;
class QUrl;
class QWidget;
class RecordingReader;
class Recorder;
class ReplayPlayer;
class ShotController;

// The recordings side of the window's "Plik" menu: opening a recording into
// the view, saving a copy of the one it shows, and showing the folder they
// are kept in. What it has to say goes out through its signals.
class RecordingActions : public QObject
{
    Q_OBJECT

public:
    // Asks for the name of a file, with the parameters of
    // QFileDialog::getSaveFileName or getOpenFileName.
    using FileDialog = std::function<QString(QWidget *parent, const QString &caption,
                                             const QString &dir, const QString &filter)>;
    // Shows a folder in the desktop's file manager, as QDesktopServices::openUrl.
    using UrlOpener = std::function<bool(const QUrl &url)>;

    // The dialogs are the window's; "Wyczysc" is triggered before a recording
    // is shown, as the user would clear the view; "Zakoncz" ends an open.
    RecordingActions(QWidget *window, ShotController *controller, ReplayPlayer *player,
                     QAction *clearAction, QAction *quitAction);

    void setSaveFileDialog(FileDialog dialog);
    void setOpenFileDialog(FileDialog dialog);
    void setUrlOpener(UrlOpener opener);
    // The save dialog, shared with the window's other files.
    QString askSaveFileName(const QString &caption, const QString &dir,
                            const QString &filter) const;

    // Shows a recording as its shots drew it. False, with the fault told and
    // nothing else changed, when the file cannot be read.
    bool open(const QString &fileName);
    // Whether the view shows a recording opened, with no live shot since.
    bool isOpen() const { return !openedRecording.isEmpty(); }

signals:
    void message(const QString &text);
    void statusMessage(const QString &text);
    // What the window's title names: a recording, a device, or nothing.
    void subjectChanged(const QString &subject);
    // A recording was read and is shown.
    void opened(const QString &fileName);

public slots:
    void askToOpen();
    void saveAs();
    void showFolder();
    // Wyczysc clears the view of an opened recording too: the replay ends,
    // and the window shows the board again.
    void close();
    // A live shot ends the replay.
    void liveShotTaken();

private:
    Recorder *recorder() const;
    void show(const RecordingReader &reader, const QString &fileName, OpenProgress *progress);
    QString recordingToSave() const;
    static bool copyFile(const QString &from, const QString &to, QString *reason);

    QWidget *window;
    ShotController *controller;
    ReplayPlayer *player;
    QAction *clearAction;
    QAction *quitAction;
    FileDialog saveFileDialog;
    FileDialog openFileDialog;
    UrlOpener urlOpener;
    // The recording the view shows since it was opened; empty once a live
    // shot is added.
    QString openedRecording;
};

#endif // RECORDINGACTIONS_H
