// SPDX-License-Identifier: MIT
#ifndef STATUSREADOUT_H
#define STATUSREADOUT_H

#include <QElapsedTimer>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QProgressBar;

// The status bar's permanent corner: the servo angle the board last
// acknowledged (the dial shows where the user wants the head, not where it
// points) and, while a series runs, how far it has got and how long is left.
class StatusReadout : public QWidget
{
    Q_OBJECT

public:
    explicit StatusReadout(QWidget *parent = nullptr);

    // A series runs while its start button is locked, and its bar counts the
    // steps done out of the bar's maximum.
    void followSeries(QAbstractButton *startButton, QProgressBar *stepBar);

    static QString servoText(int angle);
    // The time left is the mean time per step so far times the steps to go,
    // rounded up to whole seconds; before the first step there is no estimate.
    // With several pings a step, the text says how many measurements each
    // step takes, which the time left includes.
    static QString seriesText(int step, int steps, qint64 elapsedMs, int pings = 1);

public slots:
    // The measurements each step of a series takes, 1 at first.
    void setPingsPerStep(int pings);
    void showServo(int angle);
    // Nothing known of the servo, as before the first acknowledged move.
    void clearServo();
    // Greys the angle: the board may have moved on since, or be gone. The next
    // acknowledged move shows it live again.
    void greyServo();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool seriesRunning() const;
    void showStep(int step);

    QLabel *servo;
    QLabel *series;
    QAbstractButton *startButton = nullptr;
    QProgressBar *stepBar = nullptr;
    QElapsedTimer sinceStart;
    int pingsPerStep = 1;
};

#endif // STATUSREADOUT_H
