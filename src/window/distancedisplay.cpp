// SPDX-License-Identifier: MIT
#include "distancedisplay.h"

#include "protocol.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

#include <cstdio>

namespace {

// Shows a pair of raw distances on two bars and two labels. show() converts each side with the
// calibration and passes it to showRange(), which picks centimetres, metres or the out-of-range
// text and the bar's value; formatRange() fills in the translated pattern. setStale() disables the
// same four widgets but leaves their last values standing.
QString translated(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

} // namespace

DistanceDisplay::DistanceDisplay(QProgressBar *leftBar, QLabel *leftLabel, QProgressBar *rightBar,
                                 QLabel *rightLabel)
    : leftBar(leftBar), leftLabel(leftLabel), rightBar(rightBar), rightLabel(rightLabel)
{
}

void DistanceDisplay::show(int lewy, int prawy, const Calibration &calibration)
{
    // The texts are only marked for translation here, under the same MainWindow context that
    // translated() looks up; the two have to agree or the translation is not found.
    showRange(rightBar, rightLabel, calibration.millimetres(prawy), prawy,
              QT_TRANSLATE_NOOP("MainWindow", "Prawy: %3.1f cm"),
              QT_TRANSLATE_NOOP("MainWindow", "Prawy: poza zakresem!"),
              QT_TRANSLATE_NOOP("MainWindow", "Prawy: %1.2f m"));
    showRange(leftBar, leftLabel, calibration.millimetres(lewy), lewy,
              QT_TRANSLATE_NOOP("MainWindow", "Lewy: %3.1f cm"),
              QT_TRANSLATE_NOOP("MainWindow", "Lewy: poza zakresem!"),
              QT_TRANSLATE_NOOP("MainWindow", "Lewy: %1.2f m"));
}

void DistanceDisplay::clear()
{
    rightBar->setValue(0);
    rightLabel->setText(translated(QT_TRANSLATE_NOOP("MainWindow", "Prawy")));
    leftBar->setValue(0);
    leftLabel->setText(translated(QT_TRANSLATE_NOOP("MainWindow", "Lewy")));
}

void DistanceDisplay::setStale(bool stale)
{
    for (QWidget *result : {static_cast<QWidget *>(rightBar), static_cast<QWidget *>(rightLabel),
                            static_cast<QWidget *>(leftBar), static_cast<QWidget *>(leftLabel)})
        result->setEnabled(!stale);
}

// The products are carried in double, each rounded once, and printed by the C
// library: raw 500 (exactly 4.25 cm) shows as 4.2.
QString DistanceDisplay::formatRange(const char *format, double value)
{
    char text[64];
    // The translated text is itself the printf format, so a translation must keep exactly one
    // conversion for a double. Output beyond 63 bytes is cut.
    std::snprintf(text, sizeof text, translated(format).toUtf8().constData(), value);
    return QString::fromUtf8(text);
}

void DistanceDisplay::showRange(QProgressBar *bar, QLabel *label, double mm, int raw,
                                const char *cmText, const char *outOfRangeText, const char *mText)
{
    QString text;
    int barValue = raw;
    // The length is tested first, so RAW_OUT_OF_RANGE is reported as such only when it converts to
    // 1000 mm or more. At 0.085 mm a count, raw 10000 is 850 mm and shows as 85.0 cm, raw 12000 is
    // 1020 mm and shows as 1.02 m.
    if (mm < 1000) {
        text = formatRange(cmText, mm * 0.1);
    } else if (raw == RAW_OUT_OF_RANGE) {
        text = translated(outOfRangeText);
        barValue = 0;
    } else {
        text = formatRange(mText, mm * 0.001);
        // Past the bar's range the bar would keep a stale distance.
        barValue = qMin(raw, bar->maximum());
    }
    bar->setValue(barValue);
    label->setText(text);
}
