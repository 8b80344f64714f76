// SPDX-License-Identifier: MIT
#ifndef CURSORREADOUT_H
#define CURSORREADOUT_H

#include <QLabel>
#include <QPointF>
#include <QString>

class rysowanie;

// What lies under the cursor on the sonar view, in the status bar: the
// bearing on the servo's scale, the distance from the servo axis and x and y
// in millimetres, and the shot of an echo whose marker is under it; or what
// the ruler measures while one is laid.
class CursorReadout : public QLabel
{
    Q_OBJECT

public:
    explicit CursorReadout(rysowanie *view, QWidget *parent = nullptr);

    // Degrees on the servo's scale: 0 to the right, 90 ahead, 180 to the
    // left; below the axis on from 180 on the left and down to -90 on the right.
    static double bearing(const QPointF &mm);
    static QString pointText(const QPointF &mm);
    static QString rulerText(const QPointF &from, const QPointF &to);

public slots:
    void showPoint(const QPointF &mm);
    void showRuler(const QPointF &from, const QPointF &to);
    void clearPoint();
    void clearRuler();

private:
    QString echoText(qsizetype echo) const;
    void refresh();

    rysowanie *view;
    QString point;
    QString measure;
};

#endif // CURSORREADOUT_H
