// SPDX-License-Identifier: MIT
#ifndef DISTANCEDISPLAY_H
#define DISTANCEDISPLAY_H

#include "calibration.h"

#include <QString>

class QLabel;
class QProgressBar;

// The two sensors' distances under the view: a bar and a label each, in
// centimetres below a metre and in metres above.
class DistanceDisplay
{
public:
    DistanceDisplay(QProgressBar *leftBar, QLabel *leftLabel, QProgressBar *rightBar,
                    QLabel *rightLabel);

    // In the unit of the calibration the shot was taken with.
    void show(int lewy, int prawy, const Calibration &calibration = {});
    // The labels as they start, before any distances.
    void clear();
    // Greyed, the last distances still read as what they were, not as news.
    void setStale(bool stale);

private:
    static QString formatRange(const char *format, double value);
    static void showRange(QProgressBar *bar, QLabel *label, double mm, int raw, const char *cmText,
                          const char *outOfRangeText, const char *mText);

    QProgressBar *leftBar;
    QLabel *leftLabel;
    QProgressBar *rightBar;
    QLabel *rightLabel;
};

#endif // DISTANCEDISPLAY_H
