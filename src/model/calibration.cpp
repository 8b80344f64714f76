// SPDX-License-Identifier: MIT
#include "calibration.h"

#include <QLocale>

#include <cmath>

namespace {

// Writing and reading share these texts, spaces included; changing one makes lines saved earlier
// unreadable.
constexpr char TemperatureKey[] = "# temperature ";
constexpr char UnitKey[] = "# unit ";
constexpr char UnitSuffix[] = " mm per count";
constexpr char OffsetKey[] = "# servo offset ";
constexpr char ReversedLine[] = "# servo reversed";

// The shortest decimal that reads back as the same double.
QByteArray exact(double value)
{
    return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

std::optional<double> number(QByteArrayView text)
{
    bool ok = false;
    const double value = text.toByteArray().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The text between a key and a suffix that the line holds apart: in a line
// too short for both, sharing the space between them, there is none.
std::optional<QByteArrayView> valueOf(QByteArrayView line, const char *key, const char *suffix)
{
    const qsizetype keySize = qsizetype(qstrlen(key));
    const qsizetype suffixSize = qsizetype(qstrlen(suffix));
    // "# unit mm per count" starts with the key and ends with the suffix, but its 19 characters
    // are fewer than 7 + 13, so it holds no value.
    if (line.size() < keySize + suffixSize || !line.startsWith(key) || !line.endsWith(suffix))
        return std::nullopt;
    return line.sliced(keySize, line.size() - keySize - suffixSize);
}

} // namespace

// In metres per second: 331.3 at 0 C, about 343.2 at 20 C. Below -273.15 the root has no real
// value.
double Calibration::speedOfSound(double celsius)
{
    return 331.3 * std::sqrt(1 + celsius / 273.15);
}

void Calibration::setTemperature(std::optional<double> celsius)
{
    temperature = celsius;
    // Without a temperature the constant itself is restored, so the exact comparisons with
    // MmPerCount below hold again.
    mmPerCount = celsius ? MmPerCount * speedOfSound(*celsius) / AssumedSpeed : MmPerCount;
}

// Mirrors first, then adds the offset: reversed with offset 5, servo angle 30 gives 150 + 5 = 155.
int Calibration::bearing(int servoAngle) const
{
    return (reversed ? 180 - servoAngle : servoAngle) + servoOffset;
}

// Whole micrometres per count keep the board's own unit exact.
qint64 Calibration::micrometres(int raw) const
{
    if (mmPerCount == MmPerCount)
        return qint64(raw) * MicrometresPerCount;
    return std::llround(raw * mmPerCount * 1000);
}

// Mirrors and scales but does not turn the echo; inScene() also applies the bearing. At the
// nominal unit the integers pass through unrounded.
EchoPosition Calibration::inView(const EchoPosition &echo) const
{
    const qint64 across = reversed ? -echo.across : echo.across;
    if (mmPerCount == MmPerCount)
        return EchoPosition{across, echo.ahead};
    const double s = scale();
    return EchoPosition{std::llround(across * s), std::llround(echo.ahead * s)};
}

QPointF Calibration::inScene(const EchoPosition &echo, int servoAngle) const
{
    const EchoPosition mirrored{reversed ? -echo.across : echo.across, echo.ahead};
    return echoInScene(mirrored, bearing(servoAngle)) * scale();
}

// Writes only what differs from the plain board, so with nothing set the result is empty.
QByteArray Calibration::metadataLines() const
{
    QByteArray lines;
    if (temperature)
        lines += TemperatureKey + exact(*temperature) + " C\n";
    if (mmPerCount != MmPerCount)
        lines += UnitKey + exact(mmPerCount) + UnitSuffix + '\n';
    if (servoOffset != 0)
        lines += OffsetKey + QByteArray::number(servoOffset) + " deg\n";
    if (reversed)
        lines += QByteArray(ReversedLine) + '\n';
    return lines;
}

// The unit line, not the temperature, gives the count: it is what the
// positions were made with.
bool Calibration::readMetadataLine(QByteArrayView line)
{
    if (const auto text = valueOf(line, TemperatureKey, " C")) {
        const auto value = number(*text);
        if (value)
            temperature = value;
        return value.has_value();
    }
    if (const auto text = valueOf(line, UnitKey, UnitSuffix)) {
        const auto value = number(*text);
        // A count of zero or less is refused, and the former one stays.
        if (value && *value > 0)
            mmPerCount = *value;
        return value && *value > 0;
    }
    if (const auto text = valueOf(line, OffsetKey, " deg")) {
        bool ok = false;
        const int value = text->toInt(&ok);
        if (ok)
            servoOffset = value;
        return ok;
    }
    if (line == QByteArrayView(ReversedLine)) {
        reversed = true;
        return true;
    }
    // False means either an unknown line or a known key with a bad value; neither changes a field.
    return false;
}

QString Calibration::temperatureText(double celsius)
{
    return QString::number(celsius, 'g', QLocale::FloatingPointShortest) + QStringLiteral(" C");
}

// Takes a decimal comma or point: " 21,5 " gives 21.5. The limits themselves are allowed; a unit
// after the number is not.
std::optional<double> Calibration::parseTemperature(const QString &text)
{
    QString plain = text.trimmed();
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < LowestTemperature || value > HighestTemperature)
        return std::nullopt;
    return value;
}
