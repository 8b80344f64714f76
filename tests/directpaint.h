// SPDX-License-Identifier: MIT
#ifndef DIRECTPAINT_H
#define DIRECTPAINT_H

#include "rysowanie.h"

#include <QImage>
#include <QPainter>

// The echo markers drawn the plain way, each rotated into place and back,
// straight onto the picture; then the head over them. A marker's centre lies
// at the view's scale from the head, its size stays 4 pixels.
inline void drawPointsDirectly(QImage &image, const rysowanie &view)
{
    QPainter painter(&image);
    const ViewTransform place = view.viewTransform();
    const QPointF half(2, 2);
    painter.setPen(QPen(Qt::red, 0));
    painter.translate(place.pole());
    painter.setBrush(QColor(Qt::yellow));
    const QList<QPoint> points = view.storedPoints();
    const QList<int> angles = view.storedAngles();
    for (int i = 0; i < points.size(); ++i) {
        painter.rotate(angles[i]);
        const QPointF corner = place.scale() * (QPointF(points[i]) + half) - half;
        painter.drawPie(QRectF(corner, QSizeF(4, 4)), 0, 5760);
        painter.rotate(-angles[i]);
    }
    painter.setBrush(QColor(Qt::red));
    painter.setPen(QPen(Qt::black, 0));
    painter.rotate(-view.currentBeamAngle());
    painter.drawRect(QRect(-25, 0, 50, 5));
    for (const int left : {-25, -7, 10})
        painter.drawPie(QRectF(left, -12, 15, 15), 2880, 2880);
}

#endif // DIRECTPAINT_H
