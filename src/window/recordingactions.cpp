// SPDX-License-Identifier: MIT
#include "recordingactions.h"

#include "openprogress.h"
#include "recorder.h"
#include "recordingreader.h"
#include "replayplayer.h"
#include "shotcontroller.h"
#include "wholefile.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

namespace {

// The toolkit's modal dialogs with their default options.
QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                        const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                        const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

bool openWithDesktop(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace

RecordingActions::RecordingActions(QWidget *window, ShotController *controller,
                                   ReplayPlayer *player, QAction *clearAction, QAction *quitAction)
    : QObject(window), window(window), controller(controller), player(player),
      clearAction(clearAction), quitAction(quitAction), saveFileDialog(&getSaveFileName),
      openFileDialog(&getOpenFileName), urlOpener(&openWithDesktop)
{
}

void RecordingActions::setSaveFileDialog(FileDialog dialog)
{
    saveFileDialog = std::move(dialog);
}

void RecordingActions::setOpenFileDialog(FileDialog dialog)
{
    openFileDialog = std::move(dialog);
}

void RecordingActions::setUrlOpener(UrlOpener opener)
{
    urlOpener = std::move(opener);
}

QString RecordingActions::askSaveFileName(const QString &caption, const QString &dir,
                                          const QString &filter) const
{
    return saveFileDialog(window, caption, dir, filter);
}

Recorder *RecordingActions::recorder() const
{
    return controller->recorder();
}

void RecordingActions::askToOpen()
{
    const QString fileName =
        openFileDialog(window, tr("Otworz nagranie"), recorder()->folder(), tr("Nagrania (*.csv)"));
    if (!fileName.isEmpty())
        open(fileName);
}

bool RecordingActions::open(const QString &fileName)
{
    const bool exchanging = controller->isExchanging();
    // The events served between pieces of the work start no exchange: a port
    // chosen or a series shot due meanwhile waits until the recording is shown.
    const ShotController::Hold hold(controller);
    OpenProgress progress(window, quitAction);
    RecordingReader reader;
    const auto reading = [&progress](qint64 done, qint64 total) {
        return progress.reading(done, total);
    };
    if (!reader.read(fileName, reading)) {
        if (reader.wasStopped()) {
            emit statusMessage(tr("Otwieranie nagrania przerwane"));
            return false;
        }
        emit message(reader.errorMessage(fileName));
        emit statusMessage(tr("Nie mozna otworzyc nagrania"));
        return false;
    }
    // Opened during an exchange, it is shown once that is over: the shot under
    // way keeps to the recording and the picture it began in.
    if (exchanging)
        controller->deferWhileExchanging(
            [this, reader, fileName] { show(reader, fileName, nullptr); });
    else
        show(reader, fileName, &progress);
    return true;
}

void RecordingActions::show(const RecordingReader &reader, const QString &fileName,
                            OpenProgress *progress)
{
    if (reader.cutLine() != 0)
        emit message(reader.cutNote());
    clearAction->trigger();
    // Before the rows are drawn: a live shot meanwhile ends the replay, as
    // one after the open does.
    openedRecording = fileName;
    emit subjectChanged(QFileInfo(fileName).fileName());
    emit opened(fileName);
    if (progress)
        player->open(reader.rows(), reader.metadata().calibration,
                     [this, progress](qsizetype done, qsizetype total) {
                         // Quit: the rest is not drawn.
                         if (!progress->drawing(done, total))
                             player->close();
                     });
    else
        player->open(reader.rows(), reader.metadata().calibration);
}

void RecordingActions::close()
{
    if (openedRecording.isEmpty())
        return;
    openedRecording.clear();
    player->close();
    emit subjectChanged(controller->isOpen() ? controller->deviceFile() : QString());
}

void RecordingActions::liveShotTaken()
{
    if (openedRecording.isEmpty())
        return;
    openedRecording.clear();
    player->finish();
    emit subjectChanged(controller->deviceFile());
}

// The recording the view shows: an opened one, or else the latest live one.
QString RecordingActions::recordingToSave() const
{
    return openedRecording.isEmpty() ? recorder()->lastFile() : openedRecording;
}

void RecordingActions::saveAs()
{
    const QString source = recordingToSave();
    if (source.isEmpty()) {
        emit statusMessage(tr("Nie ma jeszcze pomiarow"));
        return;
    }
    QString target = askSaveFileName(tr("Zapisz nagranie jako"), QFileInfo(source).fileName(),
                                     tr("Nagrania (*.csv)"));
    if (target.isEmpty())
        return;
    // As the image gets its .png; a pipe or a device chosen is written as it is.
    const QFileInfo chosen(target);
    if (chosen.suffix().isEmpty() && (!chosen.exists() || chosen.isFile()))
        target += QLatin1String(".csv");
    QString reason;
    if (!copyFile(source, target, &reason)) {
        emit message(tr("Nie mozna zapisac pliku %1: %2").arg(target, reason));
        emit statusMessage(tr("Nie mozna zapisac pliku"));
    }
}

// Whole or not at all: an earlier file of the target's name stays as it was on
// any failure. The file the recorder writes to is never replaced, as its
// further rows would go to the replaced copy.
bool RecordingActions::copyFile(const QString &from, const QString &to, QString *reason)
{
    const QString canonical = QFileInfo(from).canonicalFilePath();
    if (!canonical.isEmpty() && canonical == QFileInfo(to).canonicalFilePath())
        return true;
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        *reason = source.errorString();
        return false;
    }
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError) {
        *reason = source.errorString();
        return false;
    }
    return writeWholeFile(to, bytes, reason);
}

// Made first, so that the file manager has a folder to show before the first
// recording.
void RecordingActions::showFolder()
{
    const QString folder = recorder()->folder();
    if (!QDir().mkpath(folder) || !urlOpener(QUrl::fromLocalFile(folder))) {
        emit message(tr("Nie mozna otworzyc folderu %1").arg(folder));
        emit statusMessage(tr("Nie mozna otworzyc folderu nagran"));
    }
}
