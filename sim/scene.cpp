// SPDX-License-Identifier: MIT
#include "scene.h"

#include "fileaccess.h"
#include "protocol.h"

#include <QCoreApplication>
#include <QFile>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

qreal cross(const QPointF &a, const QPointF &b)
{
    return a.x() * b.y() - a.y() * b.x();
}

qreal length(const QPointF &v)
{
    return std::hypot(v.x(), v.y());
}

QPointF rotated(const QPointF &v, qreal degrees)
{
    const qreal a = qDegreesToRadians(degrees);
    const qreal c = std::cos(a);
    const qreal s = std::sin(a);
    return {c * v.x() - s * v.y(), s * v.x() + c * v.y()};
}

std::optional<QPointF> nearer(const std::optional<QPointF> &a, const std::optional<QPointF> &b)
{
    if (!a || !b)
        return a ? a : b;
    return length(*a) <= length(*b) ? a : b;
}

// The cone is a wedge from the servo axis between two unit edge rays, cw
// clockwise of the beam and ccw anticlockwise of it; less than 180 degrees
// wide, so the inner sides of the two edges bound it exactly.
struct Cone
{
    QPointF cw;
    QPointF ccw;

    bool contains(const QPointF &v) const { return cross(cw, v) >= 0 && cross(ccw, v) <= 0; }
};

// Clips the wall to the cone, then takes the point of what is left that lies
// nearest to the servo axis.
std::optional<QPointF> wallPoint(const QLineF &wall, const Cone &cone)
{
    const QPointF from = wall.p1();
    const QPointF along = wall.p2() - wall.p1();
    qreal first = 0;
    qreal last = 1;
    const std::pair<QPointF, qreal> edges[] = {{cone.cw, 1}, {cone.ccw, -1}};
    for (const auto &[edge, side] : edges) {
        // Inside this edge where start + t * slope >= 0.
        const qreal start = side * cross(edge, from);
        const qreal slope = side * cross(edge, along);
        if (slope == 0) {
            if (start < 0)
                return std::nullopt;
        } else if (slope > 0) {
            first = std::max(first, -start / slope);
        } else {
            last = std::min(last, -start / slope);
        }
    }
    if (first > last)
        return std::nullopt;
    // A box side of a few ulps has no length left in doubles; it is then a point.
    const qreal span = QPointF::dotProduct(along, along);
    const qreal foot = span > 0 ? -QPointF::dotProduct(from, along) / span : 0;
    return from + std::clamp(foot, first, last) * along;
}

// A post is solid: the servo axis inside it is its own nearest point. Else the
// post's nearest point overall when its centre lies in the cone; otherwise the
// post reaches into the cone, if at all, across one of its edges.
std::optional<QPointF> postPoint(const Scene::Post &post, const Cone &cone)
{
    const QPointF &centre = post.centre;
    const qreal distance = length(centre);
    if (distance <= post.radius)
        return QPointF();
    if (cone.contains(centre))
        return centre * (1 - post.radius / distance);
    std::optional<QPointF> best;
    for (const QPointF &edge : {cone.cw, cone.ccw}) {
        const qreal ahead = QPointF::dotProduct(edge, centre);
        const qreal square = ahead * ahead - (distance * distance - post.radius * post.radius);
        if (ahead > 0 && square >= 0)
            best = nearer(best, edge * (ahead - std::sqrt(square)));
    }
    return best;
}

// The one surface point both sensors hear: the scene's nearest to the servo
// axis within the cone around the beam.
std::optional<QPointF> reflector(const Scene &scene, const QPointF &beam)
{
    const Cone cone{rotated(beam, -Scene::ConeHalfAngle), rotated(beam, Scene::ConeHalfAngle)};
    std::optional<QPointF> best;
    for (const QLineF &wall : scene.walls())
        best = nearer(best, wallPoint(wall, cone));
    for (const Scene::Post &post : scene.posts())
        best = nearer(best, postPoint(post, cone));
    return best;
}

// A sensor buried in a post hears it at once, whatever the beam meets; one
// whose reflector lies `reach` or farther away hears nothing, `none`.
int sensorRange(const Scene &scene, const QPointF &sensor, const std::optional<QPointF> &echo,
                qreal reach, int none)
{
    const auto &posts = scene.posts();
    if (std::any_of(posts.begin(), posts.end(), [&](const Scene::Post &post) {
            return length(post.centre - sensor) <= post.radius;
        }))
        return 0;
    if (!echo || length(*echo) >= reach)
        return none;
    // A reflector just short of the limit may lie beyond it from a sensor.
    const qreal millimetres = length(*echo - sensor);
    return millimetres >= reach ? none : qRound(millimetres / Scene::MillimetresPerCount);
}

// Each returns an empty string once it has added its shape, else the reason.
QString addWallLine(Scene &scene, const QList<qreal> &v)
{
    const QPointF from(v[0], v[1]);
    const QPointF to(v[2], v[3]);
    if (from == to)
        return QCoreApplication::translate("Scene", "wall has both ends at the same point");
    scene.addWall(from, to);
    return {};
}

QString addPostLine(Scene &scene, const QList<qreal> &v)
{
    if (v[2] <= 0)
        return QCoreApplication::translate("Scene", "post radius must be positive");
    scene.addPost({v[0], v[1]}, v[2]);
    return {};
}

QString addBoxLine(Scene &scene, const QList<qreal> &v)
{
    if (v[2] <= 0 || v[3] <= 0)
        return QCoreApplication::translate("Scene", "box width and height must be positive");
    scene.addBox({v[0], v[1]}, v[2], v[3], v.value(4, 0));
    return {};
}

struct Shape
{
    const char *name;
    qsizetype least;
    qsizetype most;
    qsizetype lengths; // the leading numbers that are millimetres, bounded by MaxExtent
    const char *numbers;
    QString (*add)(Scene &, const QList<qreal> &);
};

const Shape shapes[] = {
    {"wall", 4, 4, 4, QT_TRANSLATE_NOOP("Scene", "4 numbers: X1 Y1 X2 Y2"), addWallLine},
    {"post", 3, 3, 3, QT_TRANSLATE_NOOP("Scene", "3 numbers: X Y RADIUS"), addPostLine},
    {"box", 4, 5, 4, QT_TRANSLATE_NOOP("Scene", "4 or 5 numbers: CX CY WIDTH HEIGHT [ANGLE]"),
     addBoxLine},
};

QString addLine(Scene &scene, const QString &line)
{
    const QStringList words = line.left(line.indexOf(QLatin1Char('#')))
                                  .simplified()
                                  .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    const auto shape = std::find_if(std::begin(shapes), std::end(shapes), [&](const Shape &s) {
        return words.first() == QLatin1String(s.name);
    });
    if (shape == std::end(shapes))
        return QCoreApplication::translate("Scene", "unknown shape %1; expected wall, post or box")
            .arg(Scene::quoted(words.first()));
    const qsizetype count = words.size() - 1;
    if (count < shape->least || count > shape->most)
        return QCoreApplication::translate("Scene", "%1 takes %2 (got %3)")
            .arg(QLatin1String(shape->name), QCoreApplication::translate("Scene", shape->numbers))
            .arg(count);
    QList<qreal> numbers;
    for (const QString &word : words.mid(1)) {
        bool ok = false;
        const qreal number = word.toDouble(&ok);
        if (!ok || !std::isfinite(number))
            return QCoreApplication::translate("Scene", "%1 is not a number")
                .arg(Scene::quoted(word));
        if (numbers.size() < shape->lengths && std::abs(number) > Scene::MaxExtent)
            return QCoreApplication::translate("Scene", "%1 is beyond 1 km (%2 mm)")
                .arg(Scene::quoted(word))
                .arg(Scene::MaxExtent, 0, 'f', 0);
        numbers.append(number);
    }
    return shape->add(scene, numbers);
}

QString tooLarge(const QString &fileName)
{
    return QCoreApplication::translate("Scene",
                                       "%1: larger than the %2 bytes (1 MiB) a scene may have")
        .arg(fileName)
        .arg(Scene::MaxFileSize);
}

// What is not a regular file, a FIFO or a device, is refused without waiting on it.
std::optional<QByteArray> readSceneFile(const QString &fileName, QString *error)
{
    const FileAccess::ReadResult file = FileAccess::readRegularFile(fileName, Scene::MaxFileSize);
    switch (file.refusal) {
    case FileAccess::Refusal::None:
        return file.bytes;
    case FileAccess::Refusal::System:
        *error = QStringLiteral("%1: %2").arg(fileName, file.reason);
        break;
    case FileAccess::Refusal::Directory:
    case FileAccess::Refusal::NotRegularFile:
        *error = QCoreApplication::translate("Scene", "%1: not a regular file").arg(fileName);
        break;
    case FileAccess::Refusal::TooLarge:
        *error = tooLarge(fileName);
        break;
    }
    return std::nullopt;
}

} // namespace

QString Scene::quoted(const QString &word)
{
    if (word.size() <= MaxQuoted)
        return QLatin1Char('"') + word + QLatin1Char('"');
    // Never half a surrogate pair.
    const qsizetype cut = word.at(MaxQuoted - 1).isHighSurrogate() ? MaxQuoted - 1 : MaxQuoted;
    return QLatin1Char('"') + word.left(cut) + QStringLiteral("\"...");
}

Scene Scene::defaultRoom()
{
    // Compiled in from sim/scenes/room.txt, so that the file users copy is the
    // very room they see.
    QFile file(QStringLiteral(":/scenes/room.txt"));
    Scene room;
    QString error;
    if (!file.open(QIODevice::ReadOnly) ||
        !room.parse(QString::fromUtf8(file.readAll()), file.fileName(), &error))
        qFatal("built-in room: %s", qPrintable(error.isEmpty() ? file.errorString() : error));
    return room;
}

void Scene::addWall(const QPointF &from, const QPointF &to)
{
    wallList.append(QLineF(from, to));
}

void Scene::addPost(const QPointF &centre, qreal radius)
{
    postList.append({centre, radius});
}

void Scene::addBox(const QPointF &centre, qreal width, qreal height, qreal angle)
{
    const QPointF along = rotated({width / 2, 0}, angle);
    const QPointF across = rotated({0, height / 2}, angle);
    const QPointF corners[] = {centre - along - across, centre + along - across,
                               centre + along + across, centre - along + across};
    for (int i = 0; i < 4; ++i)
        addWall(corners[i], corners[(i + 1) % 4]);
}

bool Scene::parse(const QString &text, const QString &source, QString *error)
{
    // Built aside, so that a bad line leaves this scene as it was.
    Scene parsed = *this;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString reason = addLine(parsed, lines.at(i));
        if (!reason.isEmpty()) {
            *error = QStringLiteral("%1:%2: %3").arg(source).arg(i + 1).arg(reason);
            return false;
        }
    }
    *this = std::move(parsed);
    return true;
}

bool Scene::load(const QString &fileName, QString *error)
{
    const std::optional<QByteArray> text = readSceneFile(fileName, error);
    return text && parse(QString::fromUtf8(*text), fileName, error);
}

std::pair<int, int> Scene::ranges(int angle) const
{
    return echoes(angle, MaxRange, RAW_OUT_OF_RANGE);
}

std::pair<int, int> Scene::echoes(int angle, qreal reach, int none) const
{
    const QPointF beam = rotated({1, 0}, angle);
    // The left sensor is on the left of the beam direction, a quarter turn
    // anticlockwise from it.
    const QPointF left = rotated(beam, 90) * SensorOffset;
    const std::optional<QPointF> echo = reflector(*this, beam);
    return {sensorRange(*this, left, echo, reach, none),
            sensorRange(*this, -left, echo, reach, none)};
}
