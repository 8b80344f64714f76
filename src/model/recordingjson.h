// SPDX-License-Identifier: MIT
#ifndef RECORDINGJSON_H
#define RECORDINGJSON_H

#include "recordingrow.h"

#include <QByteArray>
#include <QJsonObject>

// A recording as JSON Lines, one object a line, for scripts and brokers that
// take shots as events. A shot has the CSV row's fields under the column
// names, with the same units: numbers, null for an empty cell, filter and
// plotted as booleans, the note split into a list of its parts.
namespace RecordingJson {

// The first line: device, firmware, started, the scan's settings, and the
// calibration's metadata lines as a list when there is one.
QByteArray formatMetadata(const RecordingMetadata &metadata, const QJsonObject &settings);
// One shot, ending in '\n'.
// One shot, ending in '\n'; the millimetres in the calibration's unit.
QByteArray formatRow(const RecordingRow &row, const Calibration &calibration = {});
// The shot as an object, its numbers exactly those the CSV row writes.
QJsonObject rowObject(const RecordingRow &row, const Calibration &calibration = {});

} // namespace RecordingJson

#endif // RECORDINGJSON_H
