// SPDX-License-Identifier: MIT
#ifndef CALIBRATIONACTIONS_H
#define CALIBRATIONACTIONS_H

#include "calibration.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QWidget;

// The calibration side of the "Pomiar" menu: the air's temperature, the
// servo's offset and whether it is reversed. Each change is told, with what
// it makes of a count or a bearing, and goes out as a whole calibration.
class CalibrationActions : public QObject
{
    Q_OBJECT

public:
    // Asks for a line of text, as QInputDialog::getText; empty when cancelled.
    using TextDialog = std::function<std::optional<QString>(
        QWidget *parent, const QString &title, const QString &label, const QString &text)>;

    CalibrationActions(QWidget *window, QAction *temperature, QAction *offset, QAction *reversed);

    void setTextDialog(TextDialog dialog);
    // As the options and settings give it; told like a choice in the menu.
    void setCalibration(const Calibration &calibration);
    const Calibration &calibration() const { return current; }

signals:
    void calibrationChanged(const Calibration &calibration);
    void message(const QString &text);

public slots:
    void askTemperature();
    void askOffset();
    void setReversed(bool reversed);

private:
    std::optional<QString> ask(const QString &label, const QString &text) const;
    void change(const Calibration &calibration, const QString &news);
    static QString temperatureNews(const Calibration &calibration);
    static QString offsetNews(int degrees);
    static QString reversedNews(bool reversed);

    QWidget *window;
    QAction *reversedAction;
    TextDialog textDialog;
    Calibration current;
};

#endif // CALIBRATIONACTIONS_H
