// SPDX-License-Identifier: MIT
#include "recordingreader.h"

#include "fileaccess.h"

#include <QCoreApplication>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// In the order of the header's columns.
enum Column { Time, Angle, LeftRaw, RightRaw, LeftMm, RightMm, Filter, Plotted, X, Y, Note };

QLatin1String columnName(int column)
{
    static const QList<QByteArray> names = QByteArray(RecordingHeader).split(',');
    return QLatin1String(names.at(column));
}

// The text of a field for a message. A hostile file may put anything there:
// control characters are written out, so that none acts on a terminal or a
// log instead of being read.
QString shown(QByteArrayView field)
{
    const QString text = QString::fromUtf8(field.first(qMin<qsizetype>(field.size(), 40)));
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() == 0)
            escaped += QLatin1String("\\0");
        else if (c.category() == QChar::Other_Control)
            escaped += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            escaped += c;
    }
    return escaped;
}

// A spreadsheet on another system ends lines with CR LF, and some write UTF-8
// with a byte order mark, which is no part of line 1. An editor may leave a
// line of blanks: it is an empty line.
QByteArrayView plainLine(QByteArrayView line, qint64 number)
{
    if (number == 1 && line.startsWith("\xEF\xBB\xBF"))
        line = line.sliced(3);
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.trimmed().isEmpty())
        return {};
    return line;
}

QString notNumber(int column, QByteArrayView field)
{
    return QCoreApplication::translate("RecordingReader", "pole %1 nie jest liczba: \"%2\"")
        .arg(columnName(column), shown(field));
}

bool toInteger(QByteArrayView field, qint64 *value, bool *overflow)
{
    const char *end = field.data() + field.size();
    const std::from_chars_result r = std::from_chars(field.data(), end, *value);
    *overflow = r.ec == std::errc::result_out_of_range && r.ptr == end;
    return r.ec == std::errc() && r.ptr == end;
}

bool toDecimal(QByteArrayView field, double *value)
{
    const char *end = field.data() + field.size();
    const std::from_chars_result r = std::from_chars(field.data(), end, *value);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(*value);
}

// RecordingReader::MaxFileSize in words, for every place that enforces it.
QString tooLarge()
{
    return QCoreApplication::translate("RecordingReader", "plik wiekszy niz 1 GiB");
}

QString unreadable(const QString &why)
{
    return QCoreApplication::translate("RecordingReader", "nie mozna odczytac pliku (%1)").arg(why);
}

bool metadataValue(QByteArrayView line, const char *key, QString *value)
{
    const qsizetype size = qsizetype(std::strlen(key));
    if (!line.startsWith(QByteArrayView(key, size)))
        return false;
    *value = QString::fromUtf8(line.sliced(size));
    return true;
}

} // namespace

bool RecordingReader::read(const QString &fileName, const Progress &progress)
{
    reset();
    // Complete lines are parsed as each piece comes; a line running on into
    // the next piece waits for its end. A pipe with no writer is refused
    // rather than hanging the window: only a file has an end to read up to.
    QByteArray carried;
    qint64 done = 0;
    bool ended = false; // by a fault in the text or by the caller
    const auto take = [&](QByteArrayView piece, qint64 size) {
        done += piece.size();
        const char *last =
            static_cast<const char *>(::memrchr(piece.data(), '\n', size_t(piece.size())));
        const qsizetype complete = last ? last - piece.data() + 1 : 0;
        if (complete > 0) {
            bool parsed;
            if (carried.isEmpty()) {
                parsed = parseLines(piece.first(complete));
            } else {
                carried.append(piece.first(complete));
                parsed = parseLines(carried);
                carried.clear();
            }
            if (!parsed) {
                ended = true;
                return false;
            }
        }
        carried.append(piece.sliced(complete));
        if (progress && !progress(done, qMax(size, done))) {
            fail(0, QCoreApplication::translate("RecordingReader", "przerwano"));
            stopped = ended = true;
            return false;
        }
        return true;
    };
    const FileAccess::ReadResult file = FileAccess::readRegularFile(fileName, MaxFileSize, take);
    switch (file.refusal) {
    case FileAccess::Refusal::None:
        return !ended && finishLines(carried);
    case FileAccess::Refusal::System:
        return fail(0, unreadable(file.reason));
    case FileAccess::Refusal::Directory:
        return fail(0, unreadable(qt_error_string(EISDIR)));
    case FileAccess::Refusal::NotRegularFile:
        return fail(0, unreadable(QCoreApplication::translate("RecordingReader",
                                                              "to nie jest zwykly plik")));
    case FileAccess::Refusal::TooLarge:
        break;
    }
    return fail(0, tooLarge());
}

void RecordingReader::reset()
{
    meta = {};
    rowList.clear();
    replies.clear();
    faultLine = 0;
    fault.clear();
    cut = 0;
    stopped = false;
    lineNumber = 0;
    header = false;
    heldEmpty = 0;
    heldComment = 0;
    comment.clear();
}

bool RecordingReader::fail(qint64 line, const QString &reason)
{
    meta = {};
    rowList.clear();
    replies.clear();
    cut = 0;
    faultLine = line;
    fault = reason;
    return false;
}

bool RecordingReader::parse(QByteArrayView bytes)
{
    reset();
    if (bytes.size() > MaxFileSize)
        return fail(0, tooLarge());
    const char *last =
        bytes.isEmpty()
            ? nullptr
            : static_cast<const char *>(::memrchr(bytes.data(), '\n', size_t(bytes.size())));
    const qsizetype complete = last ? last - bytes.data() + 1 : 0;
    return parseLines(bytes.first(complete)) && finishLines(bytes.sliced(complete));
}

// Lines each ended by a line end.
bool RecordingReader::parseLines(QByteArrayView lines)
{
    const char *at = lines.data();
    const char *const end = at + lines.size();
    while (at < end) {
        ++lineNumber;
        const char *lineEnd = static_cast<const char *>(std::memchr(at, '\n', size_t(end - at)));
        const QByteArrayView line = plainLine(QByteArrayView(at, lineEnd - at), lineNumber);
        at = lineEnd + 1;
        if (!header) {
            if (line.startsWith('#')) {
                metadataValue(line, "# device ", &meta.device) ||
                    metadataValue(line, "# firmware ", &meta.firmware) ||
                    metadataValue(line, "# started ", &meta.started) ||
                    meta.calibration.readMetadataLine(line);
                continue;
            }
            if (line != QByteArrayView(RecordingHeader))
                return fail(lineNumber,
                            QCoreApplication::translate("RecordingReader",
                                                        "to nie jest nagranie (zly naglowek)"));
            header = true;
            continue;
        }
        if (!parseAfterHeader(line))
            return false;
    }
    return true;
}

// Empty lines and '#' lines are held until what follows says what they are:
// empty lines at the end are no fault, '#' lines before a header start a
// second recording, and anything else is a fault of their first line.
bool RecordingReader::parseAfterHeader(QByteArrayView line)
{
    if (line.isEmpty() && heldComment == 0) {
        if (heldEmpty == 0)
            heldEmpty = lineNumber;
        return true;
    }
    if (heldEmpty != 0)
        return refuseHeld();
    // Learnt while the rows were taken: the one '#' line among them.
    if (heldComment == 0 && metadataValue(line, MeasurementRepliesKey, &replies))
        return true;
    if (line.startsWith('#')) {
        if (heldComment == 0) {
            heldComment = lineNumber;
            comment = line.toByteArray();
        }
        return true;
    }
    if (line == QByteArrayView(RecordingHeader))
        return fail(heldComment != 0 ? heldComment : lineNumber,
                    QCoreApplication::translate("RecordingReader", "drugi naglowek w wierszu %1")
                        .arg(lineNumber));
    if (heldComment != 0)
        return refuseHeld();
    RecordingRow row;
    if (!parseRow(line, lineNumber, &row))
        return false;
    rowList.append(row);
    return true;
}

// Neither a row nor the start of another recording: refused as a row.
bool RecordingReader::refuseHeld()
{
    RecordingRow row;
    return heldEmpty != 0 ? parseRow(QByteArrayView(""), heldEmpty, &row)
                          : parseRow(comment, heldComment, &row);
}

// What follows the last line end: nothing, or a line that a crash while
// writing left short of its end.
bool RecordingReader::finishLines(QByteArrayView rest)
{
    rest = plainLine(rest, lineNumber + 1);
    if (!rest.isEmpty()) {
        ++lineNumber;
        if (heldComment != 0 && rest == QByteArrayView(RecordingHeader))
            return fail(heldComment, QCoreApplication::translate("RecordingReader",
                                                                 "drugi naglowek w wierszu %1")
                                         .arg(lineNumber));
        if (heldEmpty != 0)
            return refuseHeld();
        cut = header ? lineNumber : 0;
    }
    if (heldComment != 0)
        return refuseHeld();
    // The header is missing from the line after the last one read, or from
    // the cut line itself.
    if (!header)
        return fail(
            rest.isEmpty() ? lineNumber + 1 : lineNumber,
            QCoreApplication::translate("RecordingReader", "to nie jest nagranie (brak naglowka)"));
    return true;
}

bool RecordingReader::parseRow(QByteArrayView line, qint64 number, RecordingRow *row)
{
    QByteArrayView fields[RecordingColumns];
    int count = 0;
    const char *at = line.data();
    const char *const end = at + line.size();
    for (;;) {
        const char *comma = static_cast<const char *>(std::memchr(at, ',', size_t(end - at)));
        const char *fieldEnd = comma ? comma : end;
        if (count < RecordingColumns)
            fields[count] = QByteArrayView(at, fieldEnd - at);
        ++count;
        if (!comma)
            break;
        at = comma + 1;
    }
    if (count != RecordingColumns)
        return fail(number,
                    QCoreApplication::translate("RecordingReader", "zla liczba pol: %1 zamiast %2")
                        .arg(count)
                        .arg(RecordingColumns));

    qint64 value = 0;
    bool overflow = false;
    if (!toInteger(fields[Time], &value, &overflow))
        return fail(number, overflow ? QCoreApplication::translate("RecordingReader",
                                                                   "pole time_ms poza zakresem")
                                     : notNumber(Time, fields[Time]));
    row->timeMs = value;

    if (!toInteger(fields[Angle], &value, &overflow) && !overflow)
        return fail(number, notNumber(Angle, fields[Angle]));
    if (overflow || value < 0 || value > 180)
        return fail(number,
                    QCoreApplication::translate("RecordingReader", "kat %1 poza zakresem 0..180")
                        .arg(shown(fields[Angle])));
    row->angle = int(value);

    const bool leftEmpty = fields[LeftRaw].isEmpty();
    if (leftEmpty != fields[RightRaw].isEmpty())
        return fail(number,
                    QCoreApplication::translate("RecordingReader", "tylko jeden zasieg z pary"));
    row->measured = !leftEmpty;
    for (const int column : {LeftRaw, RightRaw}) {
        if (leftEmpty)
            break;
        if (!toInteger(fields[column], &value, &overflow) && !overflow)
            return fail(number, notNumber(column, fields[column]));
        if (overflow || value < 0 || value > 65535)
            return fail(number, QCoreApplication::translate("RecordingReader",
                                                            "zasieg %1 poza zakresem 0..65535")
                                    .arg(shown(fields[column])));
        (column == LeftRaw ? row->left : row->right) = int(value);
    }

    for (const int column : {Filter, Plotted}) {
        const QByteArrayView field = fields[column];
        if (field != "0" && field != "1")
            return fail(number, QCoreApplication::translate("RecordingReader",
                                                            "pole %1 nie jest 0 ani 1: \"%2\"")
                                    .arg(columnName(column), shown(field)));
    }
    row->filter = fields[Filter] == "1";
    row->plotted = fields[Plotted] == "1";

    // Derived from the raw pair; checked as numbers, and the position kept.
    double decimal[RecordingColumns] = {};
    for (const int column : {LeftMm, RightMm, X, Y}) {
        if (!fields[column].isEmpty() && !toDecimal(fields[column], &decimal[column]))
            return fail(number, notNumber(column, fields[column]));
    }
    row->position = QPointF(decimal[X], decimal[Y]);

    // The words beside "no reply", which the measured column already tells.
    QByteArrayView note = fields[Note];
    if (!row->measured && note.startsWith(NoReplyNote)) {
        note = note.sliced(qstrlen(NoReplyNote));
        if (note.startsWith("; "))
            note = note.sliced(2);
    }
    row->note = QString::fromUtf8(note);
    return true;
}

QString RecordingReader::errorMessage(const QString &name) const
{
    if (faultLine == 0)
        return QCoreApplication::translate("RecordingReader", "Blad w pliku %1: %2")
            .arg(name, fault);
    return QCoreApplication::translate("RecordingReader", "Blad w pliku %1, wiersz %2: %3")
        .arg(name)
        .arg(faultLine)
        .arg(fault);
}

QString RecordingReader::cutNote() const
{
    if (cut == 0)
        return {};
    return QCoreApplication::translate("RecordingReader",
                                       "Ostatni wiersz %1 urwany (brak konca wiersza), pominiety")
        .arg(cut);
}
