// SPDX-License-Identifier: MIT
#ifndef RECORDINGPICTURE_H
#define RECORDINGPICTURE_H

#include "recordingrow.h"
#include "scanoptions.h"
#include "sonarrenderer.h"
#include "sonarscene.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

// A recording's picture as the window shows it after opening the recording,
// with the options as the check boxes set them: no board, only images.
class QDir;

class RecordingPicture
{
    Q_DECLARE_TR_FUNCTIONS(RecordingPicture)

public:
    // The exit statuses, as a scan's.
    enum Status { Drawn = 0, BadRecording = 2, OutputFailed = 4, ZoneEntered = 5 };

    explicit RecordingPicture(const ScanSettings &settings);

    // Reads the recording, tells the zone's entries and exits and writes the
    // image and the frames asked for.
    Status run();

private:
    // The entries and exits shot by shot; true when the zone was entered.
    bool watchZone(const QList<RecordingRow> &rows) const;
    // Shot by shot as the window's open gives them to its view.
    void addShot(const RecordingRow &row, bool keepLayer);
    bool removeEarlierFrames(const QDir &dir);
    bool writeFrames(const QList<RecordingRow> &rows);
    bool write(const QString &fileName);
    // The echoes drawn, as a point cloud.
    bool writeCloud(const QString &fileName);

    ScanSettings settings;
    SonarScene scene;
    SonarRenderer renderer;
    ViewTransform view;
};

#endif // RECORDINGPICTURE_H
