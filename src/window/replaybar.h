// SPDX-License-Identifier: MIT
#ifndef REPLAYBAR_H
#define REPLAYBAR_H

#include <QWidget>

class QComboBox;
class QLabel;
class QSlider;
class QToolButton;
class ReplayTimeline;

// The controls of a replay under the view: play and pause, the speed, a
// slider over the shots with the shot and its time, steps back and forward
// (also the arrow keys while the bar has the focus), the first and last
// shot, and buttons to open another recording and to close this one. It
// takes the place of another widget, which is hidden while the bar shows and
// back when it goes.
class ReplayBar : public QWidget
{
    Q_OBJECT

public:
    ReplayBar(ReplayTimeline *timeline, QWidget *replaced);

    // Shown over the replaced widget, or gone with it back.
    void setShown(bool shown);
    // Over the replaced widget where it now is.
    void followReplaced();

signals:
    void openRequested();
    void closeRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolButton *addButton(int icon, const QString &name, const QString &tip);
    void showShot();
    void showPlaying(bool playing);

    ReplayTimeline *timeline;
    QWidget *replaced;
    QToolButton *first;
    QToolButton *back;
    QToolButton *play;
    QToolButton *forward;
    QToolButton *last;
    QComboBox *speed;
    QSlider *slider;
    QLabel *position;
    QLabel *pause;
    QToolButton *open;
    QToolButton *close;
};

#endif // REPLAYBAR_H
