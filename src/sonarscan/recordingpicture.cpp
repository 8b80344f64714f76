// SPDX-License-Identifier: MIT
#include "recordingpicture.h"

#include "pointcloud.h"
#include "recordingreader.h"
#include "wholefile.h"
#include "zonemessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QRegularExpression>

#include <cstdio>
#include <thread>
#include <vector>

namespace {

void say(const QString &message)
{
    std::fprintf(stderr, "sonarscan: %s\n", qPrintable(message));
}

} // namespace

RecordingPicture::RecordingPicture(const ScanSettings &settings)
    : settings(settings), view(settings.pictureSize)
{
    if (settings.grid)
        scene.gridDiameters = SonarScene::grid();
    scene.areaLimit = settings.width;
    scene.areaLimitEnabled = settings.sector;
    scene.guardZone = settings.zone;
    scene.trails = settings.trails;
}

// Each failure ends the run at once with its own status, and outputs already written stay. The
// zone's result is returned only after every requested output has succeeded.
RecordingPicture::Status RecordingPicture::run()
{
    RecordingReader reader;
    if (!reader.read(settings.fromFile)) {
        say(reader.errorMessage(settings.fromFile));
        return BadRecording;
    }
    if (reader.cutLine() != 0)
        say(reader.cutNote());
    // Must come before watchZone, which passes the scene's calibration along with each row.
    scene.setCalibration(reader.metadata().calibration);
    QList<RecordingRow> rows = reader.rows();
    // Asking for more shots than there are is an error, not a request for all of them; 0 leaves
    // the rows uncut.
    if (settings.upto > rows.size()) {
        say(tr("--upto %1, a nagranie %2 ma %3 strzalow")
                .arg(settings.upto)
                .arg(settings.fromFile)
                .arg(rows.size()));
        return BadRecording;
    }
    // Cut before the zone is watched and anything is drawn, so that the exit status and the
    // pictures cover the same shots.
    if (settings.upto > 0)
        rows.resize(settings.upto);
    // The test of settings.zone must come first, as watchZone dereferences it unchecked.
    const bool entered = settings.zone && watchZone(rows);

    if (!settings.framesDir.isEmpty()) {
        // writeFrames adds the shots to the scene itself, so the loop below must not run as well.
        // Either way the scene holds all the rows by the time the cloud and the final image are
        // made.
        if (!writeFrames(rows))
            return OutputFailed;
    } else {
        for (const RecordingRow &row : std::as_const(rows))
            addShot(row, false);
    }
    if (!settings.plyFile.isEmpty() && !writeCloud(plyFileName(settings.plyFile)))
        return OutputFailed;
    if (!settings.pngFile.isEmpty() && !write(pngFileName(settings.pngFile)))
        return OutputFailed;
    return entered ? ZoneEntered : Drawn;
}

bool RecordingPicture::watchZone(const QList<RecordingRow> &rows) const
{
    ZoneWatch watch(*settings.zone);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Shots are numbered from 1, as the frames are, so a message about shot 12 belongs to
        // frame 0012.png.
        const QString line =
            ZoneMessages::change(watch.take(rows[i], scene.calibration), watch, int(i + 1));
        if (!line.isEmpty())
            say(line);
    }
    return watch.entries() > 0;
}

void RecordingPicture::addShot(const RecordingRow &row, bool keepLayer)
{
    scene.setServoAngle(row.angle);
    scene.addShot(row);
    // The renderer is told only when a frame follows each shot, and only once the scene holds that
    // shot. Without frames it draws a single image at the end.
    if (keepLayer)
        renderer.shotAdded(scene);
}

// The numbered frames of an earlier run, a longer one above all, would be
// taken for this run's by whatever joins them: they go before the first frame
// is written. Anything else in the folder stays.
bool RecordingPicture::removeEarlierFrames(const QDir &dir)
{
    // At least four digits, matching the shortest name writeFrames gives: 0001.png and 12345.png
    // go, 001.png and scan0001.png stay.
    static const QRegularExpression frameName(QStringLiteral("^[0-9]{4,}\\.png$"));
    // System also lists links whose target is gone, which Files alone would leave out.
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::System | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        if (!frameName.match(entry.fileName()).hasMatch())
            continue;
        QFile frame(entry.filePath());
        if (!frame.remove()) {
            say(tr("Nie mozna usunac starej klatki %1: %2")
                    .arg(entry.filePath(), frame.errorString()));
            return false;
        }
    }
    return true;
}

// Frame k is the picture after shot k, named with as many digits as the last
// one needs and at least four, so that the names sort in order. Encoding takes
// most of the time, so a batch of frames drawn one after another is encoded
// on as many threads, then written in order.
bool RecordingPicture::writeFrames(const QList<RecordingRow> &rows)
{
    const QDir dir(settings.framesDir);
    // Succeeds too when the folder already exists.
    if (!QDir().mkpath(dir.path())) {
        say(tr("Nie mozna utworzyc katalogu %1").arg(dir.path()));
        return false;
    }
    if (!removeEarlierFrames(dir))
        return false;
    // 250 rows give four digits, 12000 give five.
    const int digits = qMax(4, int(QString::number(rows.size()).size()));
    // hardware_concurrency may return 0 when the number is unknown; a batch of 0 would keep the
    // loop below from ever advancing.
    const qsizetype batch = qMax(1u, std::thread::hardware_concurrency());
    for (qsizetype first = 0; first < rows.size(); first += batch) {
        const qsizetype count = qMin(batch, rows.size() - first);
        std::vector<QImage> images;
        for (qsizetype k = first; k < first + count; ++k) {
            // Drawing stays on this thread, in shot order, because each image shows the one shared
            // scene as it stands after its shot.
            addShot(rows[k], true);
            images.push_back(renderer.image(scene, view, QGuiApplication::font()));
        }
        // Sized before the threads start, so that each writes only its own element and the vector
        // never reallocates under them; no lock is needed.
        std::vector<QByteArray> pngs(images.size());
        std::vector<std::thread> encoders;
        // The index is captured by value, since the loop goes on changing it; the vectors are
        // captured by reference and outlive the threads.
        for (size_t i = 0; i < images.size(); ++i)
            encoders.emplace_back([&images, &pngs, i] { pngs[i] = encodePng(images[i]); });
        // All must be joined before the bytes are read, and before the vector goes: destroying a
        // thread that is still joinable terminates the program.
        for (std::thread &encoder : encoders)
            encoder.join();
        for (size_t i = 0; i < pngs.size(); ++i) {
            // With batches of 8, the first image of the second batch is 8 + 0 + 1, named 0009.png.
            const QString name = dir.filePath(QStringLiteral("%1.png").arg(
                first + qsizetype(i) + 1, digits, 10, QLatin1Char('0')));
            QString reason;
            if (!writePngBytes(pngs[i], name, &reason)) {
                say(tr("Nie mozna zapisac pliku %1: %2").arg(name, reason));
                return false;
            }
        }
    }
    return true;
}

bool RecordingPicture::writeCloud(const QString &fileName)
{
    QString reason;
    // The points come from the scene's store, so this must follow the adding of the shots.
    if (writeWholeFile(fileName, pointCloudPly(scene.store), &reason))
        return true;
    say(tr("Nie mozna zapisac pliku %1: %2").arg(fileName, reason));
    return false;
}

bool RecordingPicture::write(const QString &fileName)
{
    QString reason;
    if (writePng(renderer.image(scene, view, QGuiApplication::font()), fileName, &reason))
        return true;
    say(tr("Nie mozna zapisac pliku %1: %2").arg(fileName, reason));
    return false;
}
