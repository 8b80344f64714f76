// SPDX-License-Identifier: MIT
// Recordings as the window meets them: a 180-degree sweep with recording
// against the same sweep without; opening a long recording, from the action
// to the first paint with all its points, split into parsing and adding the
// points; and a paint of the view afterwards against a paint of an empty one.
#include "boardemulator.h"
#include "echoposition.h"
#include "mainwindowimpl.h"
#include "recorder.h"
#include "recordingreader.h"
#include "series.h"
#include "sweeprecording.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int SeriesPairs = 3;
constexpr int Renders = 15;

// Each series from a cleared view, so that each begins a recording of its own.
double seriesMs(MainWindowImpl &window)
{
    window.actionWyczysc->trigger();
    return runSeries(window);
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double renderMs(rysowanie &view, QImage &image)
{
    QElapsedTimer clock;
    clock.start();
    view.render(&image);
    return clock.nsecsElapsed() / 1e6;
}

void report(const char *what, double value, const char *unit, const char *goal, bool met)
{
    std::printf("%-46s %10.3f %-3s goal %-12s %s\n", what, value, unit, goal,
                met ? "met" : "MISSED");
}

// The rows handed to a fresh view as opening does, with the markers drawn by
// one painter at the end, or, for comparison, each by a painter of its own.
double addPointsNs(const QList<RecordingRow> &rows, const QSize &size, bool batch)
{
    rysowanie view;
    view.resize(size);
    QImage image(size, QImage::Format_ARGB32);
    view.render(&image); // makes the marker layer that a lone setPoint draws into
    QElapsedTimer clock;
    clock.start();
    if (batch)
        view.beginPoints();
    for (const RecordingRow &row : rows) {
        view.setAngle(row.angle);
        view.ogranicz(row.filter ? 2 : 0);
        if (row.measured && bothHeard(row.left, row.right))
            view.setPoint(row.left, row.right);
    }
    if (batch) {
        view.endPoints();
        view.render(&image);
    }
    return double(clock.nsecsElapsed()) / rows.size();
}

// Hard on the layer: rows scattered over every angle and 400 ranges, so that
// few markers repeat.
bool writeScatteredRecording(const QString &fileName, qint64 rows)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes = QByteArray(RecordingHeader) + '\n';
    for (qint64 i = 0; i < rows; ++i) {
        const int left = 500 + int(i * 7919 % 20000);
        bytes += RecordingWriter::formatRow(
            RecordingRow::measurement(i * 21, int(i % 181), left, left, false));
    }
    return file.write(bytes) == bytes.size();
}

double openSeconds(MainWindowImpl &window, const QString &fileName)
{
    window.actionWyczysc->trigger();
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    if (!window.openRecording(fileName))
        return -1;
    window.widget->repaint();
    return clock.nsecsElapsed() / 1e9;
}

bool sweepWithAndWithoutRecording(MainWindowImpl &window, const QString &folder)
{
    BoardEmulator board;
    board.setScene(Scene::defaultRoom());
    if (!board.start()) {
        std::fprintf(stderr, "emulator: %s\n", qPrintable(board.errorString()));
        return false;
    }
    window.choosePort(board.portName());
    seriesMs(window); // warm-up
    double on = 0, off = 0;
    // In turn, starting with either, so that a drift of the machine touches both alike.
    for (int i = 0; i < 2 * SeriesPairs; ++i) {
        const bool recording = (i % 2 == 0) == (i / 2 % 2 == 0);
        if (recording)
            window.setRecordingFolder(folder);
        else
            window.recorder()->setEnabled(false);
        (recording ? on : off) += seriesMs(window);
    }
    window.closePort();
    char label[64];
    std::snprintf(label, sizeof label, "180-degree sweep, recording / not (%d each)", SeriesPairs);
    report(label, on / off, "x", "<= 1.01", on / off <= 1.01);
    std::printf("  %.1f ms per sweep with recording, %.1f ms without\n", on / SeriesPairs,
                off / SeriesPairs);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    MainWindowImpl window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    if (!sweepWithAndWithoutRecording(window, dir.filePath(QStringLiteral("rec"))))
        return 1;

    rysowanie *view = window.widget;
    rysowanie empty;
    empty.resize(view->size());
    QImage image(view->size(), QImage::Format_ARGB32);
    for (const qint64 rows : {qint64(100000), qint64(1000000)}) {
        const QString fileName = dir.filePath(QStringLiteral("%1.csv").arg(rows));
        if (writeSweepRecording(fileName, rows) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(fileName));
            return 1;
        }
        const double opened = openSeconds(window, fileName);
        if (opened < 0)
            return 1;

        RecordingReader reader;
        QElapsedTimer clock;
        clock.start();
        if (!reader.read(fileName))
            return 1;
        const double parseNs = double(clock.nsecsElapsed()) / rows;

        std::printf("%lld rows, %lld points\n", static_cast<long long>(rows),
                    static_cast<long long>(view->storedPoints().size()));
        report("  open, action to first paint with all points", opened, "s",
               rows == 100000 ? "<= 0.5 s" : "(reported)", rows != 100000 || opened <= 0.5);
        report("  parse, per row", parseNs, "ns", "(reported)", true);
        report("  add points, per row, one painter", addPointsNs(reader.rows(), view->size(), true),
               "ns", "(reported)", true);
        if (rows == 100000)
            report("  add points, per row, a painter each",
                   addPointsNs(reader.rows(), view->size(), false), "ns", "(reported)", true);

        empty.setAngle(view->currentBeamAngle() + 90);
        std::vector<double> full, none;
        for (int i = 0; i < Renders; ++i) {
            full.push_back(renderMs(*view, image));
            none.push_back(renderMs(empty, image));
        }
        const double ratio = median(full) / median(none);
        char label[64];
        std::snprintf(label, sizeof label, "  paint after opening / empty (%.3f ms)", median(full));
        report(label, ratio, "x", "<= 1.5", ratio <= 1.5);
        QFile::remove(fileName);
    }

    const QString scattered = dir.filePath(QStringLiteral("scattered.csv"));
    if (!writeScatteredRecording(scattered, 100000))
        return 1;
    const double opened = openSeconds(window, scattered);
    QSet<std::pair<qint64, int>> distinct;
    const QList<QPoint> points = view->storedPoints();
    const QList<int> angles = view->storedAngles();
    for (qsizetype i = 0; i < points.size(); ++i)
        distinct.insert({qint64(points[i].x()) << 32 | quint32(points[i].y()), angles[i]});
    std::printf("100000 rows scattered: %lld points, %lld distinct markers\n",
                static_cast<long long>(view->storedPoints().size()),
                static_cast<long long>(distinct.size()));
    report("  open, action to first paint with all points", opened, "s", "(reported)", opened >= 0);
    return 0;
}
