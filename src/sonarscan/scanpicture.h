// SPDX-License-Identifier: MIT
#ifndef SCANPICTURE_H
#define SCANPICTURE_H

#include <QMainWindow>
#include <QString>

#include <memory>

namespace Ui {
class MainWindow;
}

struct ScanSettings;

// The sonar view of the window's own form, never shown, driven as the window
// drives it: so that its size, font and options are the window's, and an
// image saved from it is the one "Zapisz" saves after the same shots.
class ScanPicture
{
public:
    explicit ScanPicture(const ScanSettings &settings);
    ~ScanPicture();

    // A servo move the board acknowledged.
    void setAngle(int angle);
    // A full reply; the view is given only pairs in which both sides saw an echo.
    void addMeasurement(int left, int right);
    // False with the reason in errorString().
    bool save(const QString &fileName);
    QString errorString() const { return error; }

private:
    QMainWindow form;
    std::unique_ptr<Ui::MainWindow> ui;
    QString error;
};

#endif // SCANPICTURE_H
