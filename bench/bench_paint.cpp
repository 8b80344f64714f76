// SPDX-License-Identifier: MIT
// Time of one full paint of the sonar view, rendered into an image, at the
// window's default 831 x 561 and at 1600 x 1000, as echoes accumulate over
// every servo angle, beside the time of drawing the
// same echoes one by one onto the picture; then what one step of a pan being
// dragged costs over them, and what storing an echo costs in time and memory;
// then the paint with a million echoes fading over 15 s.
#include "directpaint.h"
#include "rysowanie.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

constexpr int Renders = 15;
constexpr int DirectRendersOfMany = 3; // each takes seconds from 1e5 echoes on
constexpr double ShotMs = 20;          // a sweep adds at most one echo per shot

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

template <typename Paint> double medianMs(int runs, Paint paint)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        paint();
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    return median(times);
}

double renderMs(rysowanie &view, QImage &image)
{
    QElapsedTimer clock;
    clock.start();
    view.render(&image);
    return clock.nsecsElapsed() / 1e6;
}

// Medians of renders of two views taken in turn, so that a change in the
// machine's speed during the run touches both alike.
std::pair<double, double> interleavedMs(rysowanie &a, rysowanie &b, QImage &image)
{
    std::vector<double> timesA, timesB;
    for (int i = 0; i < Renders; ++i) {
        timesA.push_back(renderMs(a, image));
        timesB.push_back(renderMs(b, image));
    }
    return {median(timesA), median(timesB)};
}

void setOptions(rysowanie &view, const QSize &size)
{
    view.resize(size);
    view.rysuj_siatke(2);
    view.czy_ogranicz_obszar(2);
    view.ogranicz(0); // keep every echo
}

// Milliseconds taken to add echoes until count are stored, spread over every
// angle and over ranges that keep them inside the view; next is the running
// number of the echo.
double addEchoes(rysowanie &view, int &next, int count)
{
    QElapsedTimer clock;
    clock.start();
    for (; view.shots().shownEchoes() < count; ++next) {
        view.setAngle(next % 181);
        const int lewy = 500 + (next * 7919) % 20000;
        view.setPoint(lewy, lewy + (next % 9 - 4) * 50);
    }
    return clock.nsecsElapsed() / 1e6;
}

// The picture without echoes, then every echo drawn straight onto it.
void paintDirectly(rysowanie &withoutEchoes, const rysowanie &view, QImage &image)
{
    withoutEchoes.render(&image);
    drawPointsDirectly(image, view);
}

void sendMouse(rysowanie &view, QEvent::Type type, const QPointF &at, Qt::MouseButtons held)
{
    QMouseEvent event(type, at, view.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &event);
}

// A pan dragged a few pixels a step, each step's mouse move and the paint it
// asks for, beside a paint of the view without echoes, taken in turn; the
// median step's ratio to it.
double dragStepRatio(rysowanie &view, rysowanie &withoutEchoes, QImage &image)
{
    QPointF at(view.width() / 2.0, view.height() / 2.0);
    sendMouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton);
    std::vector<double> steps, none;
    for (int i = 0; i < Renders; ++i) {
        QElapsedTimer clock;
        clock.start();
        at += QPointF(i % 2 ? 3 : -2, 2);
        sendMouse(view, QEvent::MouseMove, at, Qt::LeftButton);
        view.render(&image);
        steps.push_back(clock.nsecsElapsed() / 1e6);
        none.push_back(renderMs(withoutEchoes, image));
    }
    sendMouse(view, QEvent::MouseButtonRelease, at, Qt::NoButton);
    const double settle = renderMs(view, image);
    const double step = median(steps), empty = median(none);
    std::printf("drag step with %lld echoes: %.3f ms, paint with none: %.3f ms; the paint after "
                "the drag, drawing what it brought into sight: %.1f ms\n",
                (long long)view.shots().shownEchoes(), step, empty, settle);
    return step / empty;
}

// A million echoes of ages spread over a 15 s trail, as a replay stands at
// its last shot: the paint between steps of the fade, and the paint that
// colours the layer afresh when a step has passed, once every half second.
void measureFading(const QSize &size, rysowanie &withoutEchoes, QImage &image)
{
    constexpr int Echoes = 1000000;
    constexpr qint64 FadeMs = 15000;
    rysowanie view;
    setOptions(view, size);
    view.followShownShots();
    view.setTrails({Trails::Persistence::Seconds15, Trails::Colours::Yellow});
    view.beginPoints();
    for (int next = 0; view.shots().shownEchoes() < Echoes; ++next) {
        const int lewy = 500 + (next * 7919) % 20000;
        const qint64 time = qint64(next) * (FadeMs - 1000) / Echoes;
        view.addShot(RecordingRow::pair(time, next % 181, lewy, lewy + (next % 9 - 4) * 50, false));
    }
    view.endPoints();
    withoutEchoes.setAngle(view.currentBeamAngle() + 90);
    medianMs(3, [&] { view.render(&image); });
    const auto [paint, none] = interleavedMs(view, withoutEchoes, image);
    qint64 at = FadeMs - 1000;
    const double stepped = medianMs(Renders, [&] {
        at += FadeMs / 30;
        view.addShot(RecordingRow::noReply(at, 90, false));
        view.render(&image);
    });
    const double ratio = paint / none;
    std::printf("%d x %d, 1e6 echoes fading over 15 s: paint %.3f ms, with none %.3f ms; "
                "paint / none: %.3f, goal <= 1.50  %s\n",
                size.width(), size.height(), paint, none, ratio, ratio <= 1.5 ? "met" : "MISSED");
    std::printf("  the paint once a step of the fade has passed (every 0.5 s): %.3f ms, "
                "%.3f x a paint with none\n\n",
                stepped, stepped / none);
}

// The paint's cost as echoes accumulate in a view of the given size.
void measureAt(const QSize &size)
{
    rysowanie view, withoutEchoes;
    setOptions(view, size);
    setOptions(withoutEchoes, size);
    QImage image(view.size(), QImage::Format_ARGB32);
    // The first paint makes the layer, as on screen; the rest warm up.
    medianMs(20, [&] { view.render(&image); });

    std::printf("one paint of the %d x %d view with grid and sector, median of %d renders, in ms\n",
                size.width(), size.height(), Renders);
    std::printf("%9s %10s %11s %14s %13s\n", "echoes", "paint", "no echoes", "paint / none",
                "drawn singly");
    double ratio = 0, addMs = 0;
    int next = 0;
    for (const int count : {0, 1000, 10000, 100000, 1000000}) {
        addMs += addEchoes(view, next, count);
        withoutEchoes.setAngle(view.currentBeamAngle() + 90);
        const auto [paint, none] = interleavedMs(view, withoutEchoes, image);
        const double direct = medianMs(count >= 100000 ? DirectRendersOfMany : Renders,
                                       [&] { paintDirectly(withoutEchoes, view, image); });
        ratio = paint / none;
        std::printf("%9lld %10.3f %11.3f %14.3f %13.3f\n", (long long)view.shots().shownEchoes(),
                    paint, none, ratio, direct);
    }
    std::printf("%d x %d: paint with 1e6 echoes / paint with none: %.3f, goal <= 1.50  %s\n",
                size.width(), size.height(), ratio, ratio <= 1.5 ? "met" : "MISSED");
    const double drag = dragStepRatio(view, withoutEchoes, image);
    std::printf("%d x %d: drag step with 1e6 echoes / paint with none: %.3f, goal <= 1.50  %s\n",
                size.width(), size.height(), drag, drag <= 1.5 ? "met" : "MISSED");

    const double echoes = view.shots().shownEchoes();
    const double perEchoUs = addMs * 1000 / echoes;
    const double shotUs = ShotMs * 1000;
    std::printf("setPoint with the layer: %.3f us per echo (%.4f%% of a %.0f ms shot), "
                "goal <= %.0f us (1%% of a shot)  %s\n",
                perEchoUs, 100 * perEchoUs / shotUs, ShotMs, shotUs / 100,
                perEchoUs <= shotUs / 100 ? "met" : "MISSED");

    // Each echo is a shot of its own here: its row, its marker and the
    // shot's index into the markers.
    const double dataBytes = sizeof(StoredEcho) + sizeof(RecordingRow) + sizeof(qsizetype);
    const double heldBytes =
        double(view.shots().echoes().capacity() * sizeof(StoredEcho) +
               view.shots().shots().capacity() * (sizeof(RecordingRow) + sizeof(qsizetype))) /
        echoes;
    std::printf("memory per echo: %.0f bytes of data, %.1f bytes held with the lists' spare "
                "capacity, goal <= %.0f (growth at most doubling)  %s\n",
                dataBytes, heldBytes, 2 * dataBytes, heldBytes <= 2 * dataBytes ? "met" : "MISSED");
    const qreal dpr = view.devicePixelRatio();
    const double layerMiB = view.width() * dpr * view.height() * dpr * 4 / (1024.0 * 1024.0);
    std::printf("echo layer: %.2f MiB, fixed whatever the number of echoes; fading adds a "
                "second of the same size\n\n",
                layerMiB);
    measureFading(size, withoutEchoes, image);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    for (const QSize size : {QSize(831, 561), QSize(1600, 1000)})
        measureAt(size);
    return 0;
}
