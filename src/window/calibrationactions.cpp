// SPDX-License-Identifier: MIT
#include "calibrationactions.h"

#include <QAction>
#include <QInputDialog>
#include <QSignalBlocker>

// Holds the current calibration and turns menu choices and calibrations from outside into changes
// of it. The menu slots alter a copy, setCalibration() takes a whole one, and both hand the result
// with its news to change(), the one place that stores it, sets the reversed action's check state
// and emits calibrationChanged. A calibration equal to the current one ends there without a
// signal.
CalibrationActions::CalibrationActions(QWidget *parentWindow, QAction *temperature, QAction *offset,
                                       QAction *reversed)
    : QObject(parentWindow), window(parentWindow), reversedAction(reversed),
      textDialog([](QWidget *parent, const QString &title, const QString &label,
                    const QString &text) -> std::optional<QString> {
          bool ok = false;
          const QString answer =
              QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, &ok);
          // An empty text accepted with OK stays apart from a cancel: askTemperature() takes the
          // first as clearing the temperature and the second as no change.
          return ok ? std::optional<QString>(answer) : std::nullopt;
      })
{
    connect(temperature, &QAction::triggered, this, &CalibrationActions::askTemperature);
    connect(offset, &QAction::triggered, this, &CalibrationActions::askOffset);
    connect(reversed, &QAction::toggled, this, &CalibrationActions::setReversed);
}

void CalibrationActions::setTextDialog(TextDialog dialog)
{
    textDialog = std::move(dialog);
}

void CalibrationActions::setCalibration(const Calibration &calibration)
{
    // Only the parts that differ are told, one to a line. If none of the three does, the news is
    // empty and change() emits no message.
    QStringList news;
    if (calibration.temperature != current.temperature)
        news << temperatureNews(calibration);
    if (calibration.servoOffset != current.servoOffset)
        news << offsetNews(calibration.servoOffset);
    if (calibration.reversed != current.reversed)
        news << reversedNews(calibration.reversed);
    change(calibration, news.join(QLatin1Char('\n')));
}

// Empty clears it: the board's own unit again.
void CalibrationActions::askTemperature()
{
    // The last two characters of temperatureText() are cut off for editing, so a change to how
    // that text ends has to be matched here.
    const QString shown = current.temperature
                              ? Calibration::temperatureText(*current.temperature).chopped(2)
                              : QString();
    const std::optional<QString> answer =
        ask(tr("Temperatura powietrza w stopniach C (puste: bez poprawki):"), shown);
    if (!answer)
        return;
    Calibration next = current;
    if (answer->trimmed().isEmpty()) {
        next.setTemperature(std::nullopt);
    } else {
        const std::optional<double> celsius = Calibration::parseTemperature(*answer);
        if (!celsius) {
            emit message(tr("Temperatura powietrza: \"%1\" nie jest liczba od %2 do %3")
                             .arg(answer->left(40))
                             .arg(Calibration::LowestTemperature)
                             .arg(Calibration::HighestTemperature));
            return;
        }
        next.setTemperature(celsius);
    }
    // The news reads both the temperature and mmPerCount of next, so it is built after
    // setTemperature().
    change(next, temperatureNews(next));
}

void CalibrationActions::askOffset()
{
    const std::optional<QString> answer =
        ask(tr("Przesuniecie serwa w stopniach, -180..180:"), QString::number(current.servoOffset));
    if (!answer)
        return;
    bool ok = false;
    const int degrees = answer->trimmed().toInt(&ok);
    // toInt() takes whole numbers only, so "12.5" is refused, and so is a blank answer, unlike for
    // the temperature. Both -180 and 180 are accepted.
    if (!ok || degrees < -180 || degrees > 180) {
        emit message(
            tr("Przesuniecie serwa: \"%1\" nie jest liczba od -180 do 180").arg(answer->left(40)));
        return;
    }
    Calibration next = current;
    next.servoOffset = degrees;
    change(next, offsetNews(degrees));
}

void CalibrationActions::setReversed(bool reversed)
{
    // Starting from current keeps the temperature and the offset as they are.
    Calibration next = current;
    next.reversed = reversed;
    change(next, reversedNews(reversed));
}

std::optional<QString> CalibrationActions::ask(const QString &label, const QString &text) const
{
    return textDialog(window, tr("Pomiar"), label, text);
}

void CalibrationActions::change(const Calibration &calibration, const QString &news)
{
    if (calibration == current)
        return;
    // Stored before anything is emitted, so a receiver that calls calibration() already gets the
    // new value.
    current = calibration;
    {
        // setChecked() emits toggled when the state changes, and that is connected to
        // setReversed(); the blocker keeps the call from coming back in here. The braces lift it
        // again at once.
        const QSignalBlocker quiet(reversedAction);
        reversedAction->setChecked(calibration.reversed);
    }
    if (!news.isEmpty())
        emit message(news);
    emit calibrationChanged(current);
}

QString CalibrationActions::temperatureNews(const Calibration &calibration)
{
    // The 0.085 mm is part of the text and not taken from mmPerCount, so a change of the board's
    // unit has to be made here too.
    if (!calibration.temperature)
        return tr("Bez temperatury powietrza: jednostka plytki, 0.085 mm");
    return tr("Temperatura powietrza %1: dzwiek %2 m/s, jednostka %3 mm")
        .arg(Calibration::temperatureText(*calibration.temperature))
        .arg(Calibration::speedOfSound(*calibration.temperature), 0, 'f', 1)
        .arg(calibration.mmPerCount, 0, 'f', 5);
}

QString CalibrationActions::offsetNews(int degrees)
{
    return tr("Przesuniecie serwa: %1 stopni").arg(degrees);
}

QString CalibrationActions::reversedNews(bool reversed)
{
    return reversed ? tr("Serwo odwrocone: obraz odbity wzgledem osi na wprost")
                    : tr("Serwo nieodwrocone");
}
