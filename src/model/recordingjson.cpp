// SPDX-License-Identifier: MIT
#include "recordingjson.h"

#include "recordingwriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QList>

namespace {

// Indexes both the header's names and the cells of a CSV row, so the order must be that of the
// header. Note has to stay last, as rowObject() cuts the row there.
enum Column {
    TimeMs,
    AngleDeg,
    LeftRaw,
    RightRaw,
    LeftMm,
    RightMm,
    Filter,
    Plotted,
    Xmm,
    Ymm,
    Note
};

QJsonValue integerCell(const QByteArray &cell)
{
    // A default QJsonValue is null, which keeps an empty cell apart from a measured 0.
    return cell.isEmpty() ? QJsonValue() : QJsonValue(cell.toLongLong());
}

QJsonValue decimalCell(const QByteArray &cell)
{
    return cell.isEmpty() ? QJsonValue() : QJsonValue(cell.toDouble());
}

QJsonArray noteParts(const QByteArray &cell)
{
    QJsonArray parts;
    // Splitting an empty text would give a list of one empty part instead of an empty list.
    if (cell.isEmpty())
        return parts;
    for (const QString &part : QString::fromUtf8(cell).split(QLatin1String("; ")))
        parts.append(part);
    return parts;
}

QByteArray line(const QJsonObject &object)
{
    // Compact output has no line breaks, and one inside a string is escaped, so each object stays
    // on a single line.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

namespace RecordingJson {

QByteArray formatMetadata(const RecordingMetadata &metadata, const QJsonObject &settings)
{
    QJsonObject object{{QStringLiteral("device"), metadata.device},
                       {QStringLiteral("firmware"), metadata.firmware},
                       {QStringLiteral("started"), metadata.started},
                       {QStringLiteral("settings"), settings}};
    const QByteArray calibration = metadata.calibration.metadataLines();
    // The default calibration has no lines, and the key is then left out altogether.
    if (!calibration.isEmpty()) {
        QJsonArray lines;
        // Trimmed first, or the last '\n' would add an empty entry to the list.
        for (const QByteArray &text : calibration.trimmed().split('\n'))
            lines.append(QString::fromUtf8(text));
        object.insert(QStringLiteral("calibration"), lines);
    }
    return line(object);
}

// Taken from the CSV row's own cells, so that the two can never disagree on
// a number, its rounding or when it is left out.
QJsonObject rowObject(const RecordingRow &row, const Calibration &calibration)
{
    static const QList<QByteArray> names = QByteArray(RecordingHeader).split(',');
    QByteArray csv = RecordingWriter::formatRow(row, calibration);
    // The row's last byte must go, or it would end up in the note.
    csv.chop(1);
    QList<QByteArray> cells = csv.split(',');
    // The note is the last column and may hold commas of its own.
    const QByteArray note = cells.mid(Note).join(',');
    // Drops the pieces of the note, now joined in a copy: a note "a,b" had made cells 10 and 11,
    // and only 0 to 9 remain for the loop.
    cells.resize(Note);
    QJsonObject object;
    for (int column = TimeMs; column < Note; ++column) {
        const QString name = QString::fromLatin1(names.at(column));
        // The flags become true booleans: "1" is true and anything else false, never null.
        if (column == Filter || column == Plotted)
            object.insert(name, cells.at(column) == "1");
        else if (column == LeftMm || column == RightMm || column == Xmm || column == Ymm)
            object.insert(name, decimalCell(cells.at(column)));
        else
            object.insert(name, integerCell(cells.at(column)));
    }
    object.insert(QString::fromLatin1(names.at(Note)), noteParts(note));
    return object;
}

QByteArray formatRow(const RecordingRow &row, const Calibration &calibration)
{
    return line(rowObject(row, calibration));
}

} // namespace RecordingJson
