// SPDX-License-Identifier: MIT
#ifndef POINTCLOUD_H
#define POINTCLOUD_H

#include "shotstore.h"

#include <QByteArray>
#include <QString>

// The echoes shown as a point cloud in PLY, as CloudCompare, MeshLab and
// Open3D read it: x and y in metres in the scene frame, z = 0, with each
// echo's side (0 both, 1 left, 2 right) and shot number (from 1) as
// properties of its own. ASCII, so that a script can read it too.
QByteArray pointCloudPly(const ShotStore &store);

// fileName with ".ply" appended unless it holds ".ply" in any case.
QString plyFileName(const QString &fileName);

#endif // POINTCLOUD_H
