// SPDX-License-Identifier: MIT
#include "recordingwriter.h"

#include "fileaccess.h"
#include "protocol.h"

#include <QCoreApplication>
#include <cerrno>
#include <cmath>
#include <unistd.h>

namespace {

// Thousandths as a fixed-point decimal, without the locale and without "-0.000".
void appendThousandths(QByteArray &out, qint64 thousandths)
{
    // The sign comes off first because division truncates toward zero: -50 / 1000 is 0, which
    // would lose the minus, and a negative remainder would give characters below '0'. So -50
    // becomes "-0.050".
    if (thousandths < 0) {
        out += '-';
        thousandths = -thousandths;
    }
    out += QByteArray::number(thousandths / 1000);
    out += '.';
    // Each digit is written separately to keep leading zeros: 10030 gives "10." and then 0, 3, 0.
    const int fraction = int(thousandths % 1000);
    out += char('0' + fraction / 100);
    out += char('0' + fraction / 10 % 10);
    out += char('0' + fraction % 10);
}

void appendMillimetres(QByteArray &out, int raw, const Calibration &calibration)
{
    // A range without an echo leaves its column empty; the caller writes the commas, so the
    // columns stay aligned.
    if (raw != RAW_OUT_OF_RANGE)
        appendThousandths(out, calibration.micrometres(raw));
}

void appendCoordinate(QByteArray &out, double mm)
{
    // Rounding to an integer before the sign is looked at makes -0.0004 mm plain "0.000".
    appendThousandths(out, std::llround(mm * 1000));
}

} // namespace

QByteArray RecordingWriter::formatHeader(const RecordingMetadata &metadata)
{
    QByteArray out;
    out += "# device " + metadata.device.toUtf8() + '\n';
    out += "# firmware " + metadata.firmware.toUtf8() + '\n';
    out += "# started " + metadata.started.toUtf8() + '\n';
    out += metadata.calibration.metadataLines();
    out += RecordingHeader;
    out += '\n';
    return out;
}

QString RecordingWriter::formatStartTime(const QDateTime &time)
{
    const int offset = time.offsetFromUtc();
    // The sign is dropped here and taken from the offset itself below: -12600 s is 210 minutes,
    // written "-03:30".
    const int minutes = qAbs(offset) / 60;
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           QLatin1Char(offset < 0 ? '-' : '+') +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QByteArray RecordingWriter::formatRow(const RecordingRow &row, const Calibration &calibration)
{
    QByteArray out;
    out.reserve(96);
    out += QByteArray::number(row.timeMs);
    out += ',';
    out += QByteArray::number(row.angle);
    out += ',';
    // An unmeasured row still writes the comma between the two raw columns, so that every row has
    // the header's eleven.
    if (row.measured)
        out += QByteArray::number(row.left) + ',' + QByteArray::number(row.right);
    else
        out += ',';
    out += ',';
    if (row.measured)
        appendMillimetres(out, row.left, calibration);
    out += ',';
    if (row.measured)
        appendMillimetres(out, row.right, calibration);
    out += row.filter ? ",1" : ",0";
    out += row.plotted ? ",1," : ",0,";
    // The position counts only when plotted; otherwise a lone comma separates two empty
    // coordinates.
    if (row.plotted) {
        appendCoordinate(out, row.position.x());
        out += ',';
        appendCoordinate(out, row.position.y());
    } else {
        out += ',';
    }
    out += ',';
    // "no reply" is not kept in the row's note but put in front here, so an unmeasured row noted
    // "checksum mismatch" ends in "no reply; checksum mismatch".
    if (!row.measured)
        out += NoReplyNote;
    if (!row.measured && !row.note.isEmpty())
        out += "; ";
    out += row.note.toUtf8();
    out += '\n';
    return out;
}

QByteArray RecordingWriter::formatRepliesLine(bool checked)
{
    // One operand has to be a QByteArray for + to join them, as two character pointers cannot be
    // added.
    return MeasurementRepliesKey + QByteArray(checked ? "checked" : "unchecked") + '\n';
}

bool RecordingWriter::writeHeader(const RecordingMetadata &metadata)
{
    // Kept for writeRow(), so the header must be written first; rows written before it would get
    // their millimetres from a default Calibration.
    unit = metadata.calibration;
    return writeAll(formatHeader(metadata));
}

bool RecordingWriter::writeRow(const RecordingRow &row)
{
    return writeAll(formatRow(row, unit));
}

bool RecordingWriter::writeRepliesLine(bool checked)
{
    return writeAll(formatRepliesLine(checked));
}

bool RecordingWriter::writeLines(const QByteArray &lines)
{
    return writeAll(lines);
}

// A row fits one write(2); writeFully() only covers a signal or a short
// write that a pipe or a full disk may give.
bool RecordingWriter::writeAll(const QByteArray &bytes)
{
    if (FileAccess::writeFully(fd, bytes, &code))
        return true;
    // A zero code means no system error was reported, so a text of our own is used instead of the
    // system's wording for error 0.
    error = code != 0 ? qt_error_string(code)
                      : QCoreApplication::translate("RecordingWriter", "nic nie zapisano");
    return false;
}
