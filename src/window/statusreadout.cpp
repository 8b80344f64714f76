// SPDX-License-Identifier: MIT
#include "statusreadout.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

// Keeps two labels, both hidden at first: the servo angle, set through the slots, and the progress
// of a series, taken from the button and bar given to followSeries. Disabling the button restarts
// the clock and shows the series label, a new bar value rewrites its text, and enabling the button
// hides it.
StatusReadout::StatusReadout(QWidget *parent)
    : QWidget(parent), servo(new QLabel(this)), series(new QLabel(this))
{
    servo->setObjectName(QStringLiteral("servoReadout"));
    series->setObjectName(QStringLiteral("seriesReadout"));
    // Nothing is known of the servo until the board acknowledges a move.
    servo->hide();
    series->hide();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(series);
    layout->addWidget(servo);
}

void StatusReadout::followSeries(QAbstractButton *button, QProgressBar *bar)
{
    startButton = button;
    stepBar = bar;
    startButton->installEventFilter(this);
    connect(stepBar, &QProgressBar::valueChanged, this, &StatusReadout::showStep);
}

QString StatusReadout::servoText(int angle)
{
    return tr("Serwo: %1\u00b0").arg(angle);
}

QString StatusReadout::seriesText(int step, int steps, qint64 elapsedMs, int pings)
{
    // Widened before the multiplication so that it cannot overflow int; the division rounds down,
    // so 2 of 3 steps give 66.
    const int percent = steps > 0 ? int(qint64(step) * 100 / steps) : 0;
    QString text = tr("Seria: %1 %").arg(percent);
    if (step > 0) {
        // Step 3 of 10 after 4000 ms leaves 4000 * 7 / 3 = 9333 ms, shown as 10 s. A step past the
        // maximum counts as none left.
        const qint64 leftMs = elapsedMs * qMax(steps - step, 0) / step;
        text += tr(", zostalo %1 s").arg((leftMs + 999) / 1000);
    }
    if (pings > 1) {
        // 2..4 "pomiary", as 22..24, but 12..14 and the rest "pomiarow".
        const bool few =
            pings % 10 >= 2 && pings % 10 <= 4 && (pings % 100 < 12 || pings % 100 > 14);
        text += tr(" (%1 %2 na krok)").arg(pings).arg(few ? tr("pomiary") : tr("pomiarow"));
    }
    return text;
}

void StatusReadout::setPingsPerStep(int pings)
{
    pingsPerStep = pings;
    // Before followSeries there is no bar, and the number is only kept for later.
    if (stepBar)
        showStep(stepBar->value());
}

void StatusReadout::showServo(int angle)
{
    servo->setText(servoText(angle));
    servo->setEnabled(true);
    servo->show();
}

void StatusReadout::clearServo()
{
    servo->clear();
    servo->hide();
}

void StatusReadout::greyServo()
{
    servo->setEnabled(false);
}

bool StatusReadout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == startButton && event->type() == QEvent::EnabledChange) {
        // Locked at the start of the first shot, so the clock covers every step.
        if (seriesRunning()) {
            sinceStart.start();
            // Written before the label shows, as the bar may not signal a change at the start and
            // the last series' text would appear.
            showStep(stepBar->value());
            series->show();
        } else {
            series->hide();
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool StatusReadout::seriesRunning() const
{
    return !startButton->isEnabled();
}

void StatusReadout::showStep(int step)
{
    if (seriesRunning())
        series->setText(seriesText(step, stepBar->maximum(), sinceStart.elapsed(), pingsPerStep));
}
