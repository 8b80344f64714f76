// SPDX-License-Identifier: MIT
#ifndef RINGLABELS_H
#define RINGLABELS_H

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <algorithm>
#include <cmath>

// Wherever the label of the ring at centimetres is found in a picture with the
// head at pole, the ring whose end it sits at has the radius of the label's
// distance: centimetres in view units of 50 x 0.085 mm, times scale, the
// pixels per view unit. Empty when so, else what is wrong.
inline QString ringLabelFault(const QImage &image, const QPointF &pole, double scale,
                              const QFont &font, int centimetres)
{
    const QRgb black = qRgb(0, 0, 0);
    const QRgb white = qRgb(255, 255, 255);
    // The rings' radii, from their lit pixels above the head.
    QList<double> radii;
    for (int y = 0; y < int(pole.y()) - 5; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != white)
                continue;
            const double r = std::hypot(x + 0.5 - pole.x(), y + 0.5 - pole.y());
            const auto near = std::find_if(radii.begin(), radii.end(),
                                           [r](double known) { return qAbs(known - r) < 3; });
            if (near == radii.end())
                radii << r;
        }
    }
    if (radii.isEmpty())
        return QStringLiteral("no ring above the head");

    // The label's pixels as the font draws them.
    const QString text = QString::number(centimetres) + QLatin1String("cm");
    const QFontMetrics metrics(font);
    QImage glyphs(metrics.horizontalAdvance(text) + 4, metrics.height() + 4, QImage::Format_ARGB32);
    glyphs.fill(Qt::black);
    {
        QPainter painter(&glyphs);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QPoint(2, 2 + metrics.ascent()), text);
    }
    QList<QPoint> ink; // about the baseline's start
    QList<QRgb> inkColour;
    for (int y = 0; y < glyphs.height(); ++y) {
        for (int x = 0; x < glyphs.width(); ++x) {
            if (glyphs.pixel(x, y) != black) {
                ink << QPoint(x - 2, y - 2 - metrics.ascent());
                inkColour << glyphs.pixel(x, y);
            }
        }
    }
    if (ink.size() <= 10)
        return QStringLiteral("the font draws %1 in %2 pixels").arg(text).arg(ink.size());

    const double expected = centimetres * 10 / (50 * 0.085) * scale;
    int found = 0;
    for (int y = int(pole.y()); y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            int same = 0;
            for (int k = 0; k < ink.size(); ++k) {
                const QPoint p = QPoint(x, y) + ink[k];
                same += image.rect().contains(p) && image.pixel(p) == inkColour[k];
            }
            if (same < 0.9 * ink.size())
                continue;
            ++found;
            // The ring with an end, 18 degrees below the horizontal, nearest
            // the label's text.
            const QRectF box(x, y - metrics.ascent(), metrics.horizontalAdvance(text),
                             metrics.ascent());
            const auto fromEnds = [pole, box](double r) {
                double d = INFINITY;
                for (const int side : {-1, 1}) {
                    const QPointF end =
                        pole + r * QPointF(side * std::cos(M_PI / 10), std::sin(M_PI / 10));
                    const double dx = qMax(0.0, qMax(box.left() - end.x(), end.x() - box.right()));
                    const double dy = qMax(0.0, qMax(box.top() - end.y(), end.y() - box.bottom()));
                    d = qMin(d, std::hypot(dx, dy));
                }
                return d;
            };
            const double nearest =
                *std::min_element(radii.begin(), radii.end(),
                                  [&](double a, double b) { return fromEnds(a) < fromEnds(b); });
            if (fromEnds(nearest) >= 0.1 * nearest + 10)
                return QStringLiteral("label at %1, %2 far from every ring").arg(x).arg(y);
            if (qAbs(nearest - expected) > 1.5 + 0.25 * scale)
                return QStringLiteral("%1 at %2, %3 by a ring of radius %4, not %5")
                    .arg(text)
                    .arg(x)
                    .arg(y)
                    .arg(nearest)
                    .arg(expected);
        }
    }
    return found > 0 ? QString() : QStringLiteral("no label %1").arg(text);
}

#endif // RINGLABELS_H
