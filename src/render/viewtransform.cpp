// SPDX-License-Identifier: MIT
#include "viewtransform.h"

#include "sonarscene.h"
#include "viewscale.h"

#include <algorithm>
#include <cmath>

namespace {

// Where the head sits in the picture of SonarViewSize.
constexpr double PictureCentre = (SonarViewSize.width() - 1) / 2;

} // namespace

ViewTransform::ViewTransform() : ViewTransform(SonarViewSize) {}

// A view too small to show anything still maps every pixel somewhere.
ViewTransform::ViewTransform(const QSize &size) : viewSize(size)
{
    // The smaller ratio lets the whole picture fit on both axes. The lower bound keeps fit above
    // zero even for an empty view, because pixelsToUnits and resized divide by it.
    fit = std::max({std::min(double(size.width()) / SonarViewSize.width(),
                             double(size.height()) / SonarViewSize.height()),
                    1.0 / SonarViewSize.width()});
}

// On a whole pixel, so that the head and the rings' centres do not move by a
// pixel from one size to the next.
QPointF ViewTransform::fittedPole() const
{
    const double left = (viewSize.width() - SonarViewSize.width() * fit) / 2;
    const double top = (viewSize.height() - SonarViewSize.height() * fit) / 2;
    return QPointF(std::floor(left + PictureCentre * fit + 0.5),
                   std::floor(top + PictureCentre * fit + 0.5));
}

QPointF ViewTransform::pole() const
{
    return fittedPole() + offset;
}

bool ViewTransform::isWhole() const
{
    // The exact comparison works because zoomedAbout clamps to exactly 1 and clears the offset
    // there. A pan at zoom 1 already makes this false.
    return zoomFactor == 1 && offset.isNull();
}

QPointF ViewTransform::unitsToPixels(const QPointF &units) const
{
    return pole() + units * scale();
}

QPointF ViewTransform::pixelsToUnits(const QPointF &pixel) const
{
    return (pixel - pole()) / scale();
}

QPointF ViewTransform::mmToPixels(const QPointF &mm) const
{
    // The sign of y flips because millimetres count upwards and pixels downwards; pixelsToMm flips
    // it back.
    return unitsToPixels(QPointF(mm.x(), -mm.y()) / MmPerViewUnit);
}

QPointF ViewTransform::pixelsToMm(const QPointF &pixel) const
{
    const QPointF units = pixelsToUnits(pixel);
    return QPointF(units.x(), -units.y()) * MmPerViewUnit;
}

ViewTransform ViewTransform::zoomedAbout(const QPointF &pixel, double factor) const
{
    ViewTransform zoomed = *this;
    // The product is clamped, not the factor: zoom 40 by 2 gives 64, zoom 1.5 by 0.5 gives 1.
    zoomed.zoomFactor = std::clamp(zoomFactor * factor, 1.0, MaxZoom);
    if (zoomed.zoomFactor == 1) {
        zoomed.offset = QPointF();
        return zoomed;
    }
    // Taken at the old scale, then the pole is solved for at the new one. With the fitted pole at
    // 415, scale 1 and no pan, pixel 515 is unit 100; zooming by 2 puts the pole at 315, an offset
    // of -100.
    const QPointF units = pixelsToUnits(pixel);
    const QPointF pole = pixel - units * zoomed.scale();
    zoomed.offset = pole - fittedPole();
    return zoomed;
}

ViewTransform ViewTransform::pannedBy(const QPointF &pixels) const
{
    ViewTransform panned = *this;
    panned.offset += pixels;
    return panned;
}

ViewTransform ViewTransform::resized(const QSize &size) const
{
    ViewTransform other(size);
    other.zoomFactor = zoomFactor;
    // The offset is in pixels, so it grows with the fit: 30 at fit 1 becomes 60 at fit 2.
    other.offset = offset * (other.fit / fit);
    return other;
}

bool ViewTransform::isPanOf(const ViewTransform &other) const
{
    // fit needs no comparison, as it follows from the size.
    return viewSize == other.viewSize && zoomFactor == other.zoomFactor;
}

bool ViewTransform::operator==(const ViewTransform &other) const
{
    return isPanOf(other) && offset == other.offset;
}
