// SPDX-License-Identifier: MIT
#include "pointcloud.h"

namespace {

// Tenths of a millimetre, as the positions carry no more, in metres.
QByteArray metres(double mm)
{
    return QByteArray::number(mm / 1000, 'f', 7);
}

} // namespace

QByteArray pointCloudPly(const ShotStore &store)
{
    // The header promises this number of vertices and the loop writes exactly as many, so both
    // must use the one count.
    const qsizetype count = store.shownEchoes();
    QByteArray ply = "ply\nformat ascii 1.0\n"
                     "comment sonarpanel echoes: x right, y ahead of the servo axis, in metres\n"
                     "element vertex " +
                     QByteArray::number(count) +
                     "\nproperty float x\nproperty float y\nproperty float z\n"
                     "property uchar side\nproperty int shot\nend_header\n";
    // Only an estimate of the bytes a vertex line takes; a longer line makes the array grow.
    ply.reserve(ply.size() + count * 36);
    for (qsizetype i = 0; i < count; ++i) {
        const StoredEcho &echo = store.echoes().at(i);
        // The values stand in the order of the property lines above: x, y, z, side, shot. Shots
        // are stored from 0, so shot 0 is written as 1.
        ply += metres(echo.mm.x()) + ' ' + metres(echo.mm.y()) + " 0 " +
               QByteArray::number(int(echo.side)) + ' ' + QByteArray::number(echo.shot + 1) + '\n';
    }
    return ply;
}

QString plyFileName(const QString &fileName)
{
    // The match may be anywhere: "room.PLY" and "room.ply.txt" both stay as they are.
    if (fileName.contains(QLatin1String(".ply"), Qt::CaseInsensitive))
        return fileName;
    return fileName + QLatin1String(".ply");
}
