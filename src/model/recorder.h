// SPDX-License-Identifier: MIT
#ifndef RECORDER_H
#define RECORDER_H

#include "recordingrow.h"
#include "recordingwriter.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>

// Keeps every shot: one file per recording, in a recordings folder, named
// after the recording's start in local time (yyyyMMdd-HHmmss.csv, "-2", "-3"
// ... on a clash, never overwriting). A recording begins with its first shot,
// which creates the file, and lasts until end(). A folder or file that cannot
// be written is reported once per recording; the shots are then let go.
class Recorder : public QObject
{
    Q_OBJECT

public:
    // The wall clock that names recordings and dates them.
    using Clock = std::function<QDateTime()>;

    explicit Recorder(QObject *parent = nullptr);
    ~Recorder() override;

    // QStandardPaths::DocumentsLocation + "/sonarpanel".
    static QString defaultFolder();
    void setFolder(const QString &folder);
    QString folder() const { return recordingsFolder; }

    // Off ends the current recording and records nothing more until on again.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled; }

    void setClock(Clock clock);

    // Written into the metadata of the recordings begun from now on.
    void setDevice(const QString &device) { deviceName = device; }
    void setFirmware(const QString &version) { firmwareVersion = version; }
    // The unit and mounting of the shots from now on. A recording names one
    // calibration, so a change ends the current one.
    void setCalibration(const Calibration &calibration);
    const Calibration &calibration() const { return unit; }

    // A full reply, and a reply not taken as a measurement, at the servo
    // angle the view holds, with the view's difference test on or off.
    void recordMeasurement(int angle, int left, int right, bool filter);
    void recordNoReply(int angle, bool filter);
    // Any row; its time is the recorder's own.
    void record(RecordingRow row);

    // Whether the board of the connection has shown that it fills its
    // measurement replies. The recording says so from there on, or at its
    // end that it never did; a recorder never told writes neither.
    void setMeasurementRepliesChecked(bool checked);

    // The current recording ends, its last metadata written; the next shot
    // begins a new one.
    void end();

    bool isRecording() const { return recording; }
    // The current recording's file, empty before its first row was written.
    QString currentFile() const { return recording ? fileName : QString(); }
    // The file of the latest recording, current or ended; empty if none was written.
    QString lastFile() const { return fileName; }

signals:
    // A recording began, its header written into fileName.
    void started(const QString &fileName);
    // Once per recording: reason names the path and what went wrong.
    void failed(const QString &reason);

private:
    bool begin();
    bool createFile(const QDateTime &start);
    bool fileRemoved() const;
    void writeRepliesLine();
    void giveUp(const QString &reason);
    void closeFile();

    QString recordingsFolder;
    bool enabled = true;
    Clock clock;
    QString deviceName;
    QString firmwareVersion;
    Calibration unit;
    enum class Replies { Unknown, Unchecked, Checked };
    Replies replies = Replies::Unknown;

    bool recording = false; // a shot has been taken since the last end()
    bool broken = false;    // this recording failed and was reported
    QString fileName;
    RecordingWriter writer;
    QElapsedTimer sinceFirstShot;
};

#endif // RECORDER_H
