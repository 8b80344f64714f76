// SPDX-License-Identifier: MIT
#ifndef CALIBRATION_H
#define CALIBRATION_H

#include "echoposition.h"
#include "viewscale.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QPointF>
#include <QString>

#include <optional>

// How raw ranges and servo angles become distances and bearings for one
// scanner: the length of a count, from the air's temperature, and how the
// servo is mounted. The default is the board's own unit and a servo mounted
// straight, which changes no number.
struct Calibration
{
    // The speed of sound the board's count assumes: a count is 0.5 us of
    // echo time, out and back, so 0.085 mm at 340 m/s.
    static constexpr double AssumedSpeed = 340;
    static constexpr double LowestTemperature = -50;
    static constexpr double HighestTemperature = 70;

    double mmPerCount = MmPerCount;
    std::optional<double> temperature; // degrees Celsius the unit was made for
    int servoOffset = 0;               // degrees added to every bearing
    // The servo turns the other way, as when the head is mounted upside
    // down: the picture is mirrored about the straight-ahead line.
    bool reversed = false;

    // c = 331.3 * sqrt(1 + T / 273.15) m/s.
    static double speedOfSound(double celsius);
    // The unit for air at this temperature; none: the board's own.
    void setTemperature(std::optional<double> celsius);

    bool operator==(const Calibration &other) const
    {
        return mmPerCount == other.mmPerCount && temperature == other.temperature &&
               servoOffset == other.servoOffset && reversed == other.reversed;
    }
    bool operator!=(const Calibration &other) const { return !(*this == other); }

    bool isDefault() const
    {
        return !temperature && mmPerCount == MmPerCount && !changesBearings();
    }
    bool changesBearings() const { return servoOffset != 0 || reversed; }
    // How much longer a count is than the board's own.
    double scale() const { return mmPerCount / MmPerCount; }

    // The direction on the servo's scale (90 ahead, 0 right, 180 left) in
    // which the servo at this angle points.
    int bearing(int servoAngle) const;
    // A range in thousandths of a millimetre, rounded.
    qint64 micrometres(int raw) const;
    double millimetres(int raw) const { return raw * mmPerCount; }
    // The echo in the view's units, scaled and mirrored, in the frame of the
    // beam turned to bearing(): whole units, as the view draws them.
    EchoPosition inView(const EchoPosition &echo) const;
    // The echo in millimetres in the scene frame, as recordings give it.
    QPointF inScene(const EchoPosition &echo, int servoAngle) const;

    // The '#' lines that name this calibration in a recording, each ending in
    // '\n': none for the default, so that recordings made without one are
    // as they always were.
    QByteArray metadataLines() const;
    // Takes a line written by metadataLines(); false for any other line.
    bool readMetadataLine(QByteArrayView line);

    // "20 C" for the status of a temperature, as the user gave it.
    static QString temperatureText(double celsius);
    // A temperature as typed: a decimal within the range above.
    static std::optional<double> parseTemperature(const QString &text);
};

#endif // CALIBRATION_H
