// SPDX-License-Identifier: MIT
#ifndef SCENE_H
#define SCENE_H

#include "viewscale.h"

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QString>

#include <utility>

// A flat room around the sensor head, as the emulated board's two sensors see
// it. Lengths are millimetres in the head's frame: the servo axis at the
// origin, +x to the right, +y straight ahead. A servo angle theta in degrees
// points the beam along (cos theta, sin theta), so 90 looks ahead, 0 right and
// 180 left. The sensors sit SensorOffset either side of the servo axis, across
// the beam, and both hear one reflector, as the view's triangulation expects:
// the surface point nearest to the servo axis within ConeHalfAngle of the
// beam direction. Each reads its own distance to that point.
class Scene
{
public:
    struct Post
    {
        QPointF centre;
        qreal radius = 0;

        bool operator==(const Post &other) const
        {
            return centre == other.centre && radius == other.radius;
        }
    };

    // The view draws the sensors 11.8 view units apart.
    static constexpr qreal SensorOffset = 11.8 * CountsPerViewUnit * MmPerCount / 2;
    static constexpr qreal ConeHalfAngle = 15;
    static constexpr qreal MillimetresPerCount = MmPerCount;
    // A reflector this far or farther from the servo axis gives no echo:
    // RAW_OUT_OF_RANGE counts for both sensors.
    static constexpr qreal MaxRange = 1700;
    // Bounds on what a scene text may hold: coordinates and sizes within 1 km
    // either way keep every range computation well inside a double's
    // precision; a bad word is quoted only this far; a scene file is read
    // only up to 1 MiB.
    static constexpr qreal MaxExtent = 1e6;
    static constexpr qsizetype MaxQuoted = 40;
    static constexpr qint64 MaxFileSize = 1 << 20;

    // The room of sim/scenes/room.txt: a wall ahead, walls on both sides, a
    // round post front-left and a turned box front-right.
    static Scene defaultRoom();

    void addWall(const QPointF &from, const QPointF &to);
    void addPost(const QPointF &centre, qreal radius);
    // A width x height rectangle turned `angle` degrees anticlockwise about its
    // centre, kept as its four sides.
    void addBox(const QPointF &centre, qreal width, qreal height, qreal angle = 0);

    const QList<QLineF> &walls() const { return wallList; }
    const QList<Post> &posts() const { return postList; }

    // Adds the shapes of a scene text, one per line:
    //   wall X1 Y1 X2 Y2
    //   post X Y RADIUS
    //   box CX CY WIDTH HEIGHT [ANGLE]
    // with '#' starting a comment. On a bad line nothing is added and `error`
    // says "source:line: reason".
    bool parse(const QString &text, const QString &source, QString *error);
    // Parses a regular file of at most MaxFileSize bytes; anything else, a FIFO
    // or a device included, is refused without waiting on it.
    bool load(const QString &fileName, QString *error);

    // A word quoted for a message, cut to MaxQuoted characters: a whole line,
    // or a whole file, may be one word.
    static QString quoted(const QString &word);

    // Raw ranges of the left and right sensor at a servo angle; usable as the
    // emulator's range model. A sensor inside a post reads 0.
    std::pair<int, int> ranges(int angle) const;
    // The same out to `reach` millimetres, ranges beyond 20000 counts
    // included; `none` for a sensor that hears nothing.
    std::pair<int, int> echoes(int angle, qreal reach, int none) const;

    bool operator==(const Scene &other) const
    {
        return wallList == other.wallList && postList == other.postList;
    }

private:
    QList<QLineF> wallList;
    QList<Post> postList;
};

#endif // SCENE_H
