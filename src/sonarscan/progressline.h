// SPDX-License-Identifier: MIT
#ifndef PROGRESSLINE_H
#define PROGRESSLINE_H

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

// One line on standard error, redrawn in place after every shot: shots done,
// percent, time elapsed and the estimate of the rest. Drawn only when
// standard error is a terminal, so that logs and pipes get no carriage returns.
class ProgressLine
{
    Q_DECLARE_TR_FUNCTIONS(ProgressLine)

public:
    ProgressLine(int totalShots, bool wanted);

    void start();
    void update(int shotsDone);
    // Takes the line away, so that a message can be printed in its place; the
    // next update draws it again.
    void clear();
    // Leaves the last state standing and moves to a new line.
    void finish();

    static QString format(int shotsDone, int totalShots, qint64 elapsedMs);

private:
    int total;
    bool shown;
    bool drawn = false;
    QElapsedTimer clock;
};

#endif // PROGRESSLINE_H
