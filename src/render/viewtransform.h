// SPDX-License-Identifier: MIT
#ifndef VIEWTRANSFORM_H
#define VIEWTRANSFORM_H

#include <QPointF>
#include <QSize>

// Where the sonar picture lies in a view of a given size, and so where every
// echo, ring and label goes: the one mapping between view units, millimetres
// and pixels. The picture made for SonarViewSize is scaled to fit the view, at
// one scale for both axes, and centred in it; a zoom and a pan then move it
// further. At SonarViewSize, unzoomed, a view unit is one pixel and the head
// sits at ((width - 1) / 2, (width - 1) / 2), (415, 415).
class ViewTransform
{
public:
    static constexpr double MaxZoom = 64;

    // The whole range in a view of the picture's own size.
    ViewTransform();
    // The whole range in a view of the given size.
    explicit ViewTransform(const QSize &size);

    QSize size() const { return viewSize; }
    double zoom() const { return zoomFactor; }
    // Pixels per view unit: the fitting scale times the zoom.
    double scale() const { return fit * zoomFactor; }
    // Where the head sits, in pixels.
    QPointF pole() const;
    // Whether the whole range is shown: no zoom, no pan.
    bool isWhole() const;

    // A point in view units of the head's frame turned to straight ahead (x to
    // the right, y down the screen) to pixels, and back.
    QPointF unitsToPixels(const QPointF &units) const;
    QPointF pixelsToUnits(const QPointF &pixel) const;
    // Millimetres from the servo axis, x to the right and y straight ahead (up
    // the screen), to pixels, and back.
    QPointF mmToPixels(const QPointF &mm) const;
    QPointF pixelsToMm(const QPointF &pixel) const;

    // The same view, zoomed by factor about a pixel that stays where it is;
    // the zoom is held between 1 and MaxZoom, and zooming out to 1 shows the
    // whole range again.
    ViewTransform zoomedAbout(const QPointF &pixel, double factor) const;
    // The picture moved by a distance in pixels.
    ViewTransform pannedBy(const QPointF &pixels) const;
    // The same part of the picture in a view of another size.
    ViewTransform resized(const QSize &size) const;
    // Whether other is this view panned: of the same size and zoom.
    bool isPanOf(const ViewTransform &other) const;

    bool operator==(const ViewTransform &other) const;

private:
    QPointF fittedPole() const;

    QSize viewSize;
    double fit = 1; // pixels per view unit at zoom 1
    double zoomFactor = 1;
    // The pole's offset from its unpanned place, in pixels: a pan by whole
    // pixels moves every point of the picture by exactly as many.
    QPointF offset;
};

#endif // VIEWTRANSFORM_H
