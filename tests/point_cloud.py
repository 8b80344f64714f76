#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""sonarscan --from --ply: the echoes of a demo sweep as a point cloud that
Debian's Open3D reads, each point where the recording's x_mm and y_mm put it,
in metres; a recording made at 30 C keeps its own unit."""
import subprocess
import sys
import tempfile
from pathlib import Path

import numpy
import open3d

sonarscan = sys.argv[1]
env = {"QT_QPA_PLATFORM": "offscreen", "PATH": "/usr/bin:/bin"}


def plotted(csv):
    rows = [line.split(",") for line in csv.read_text().splitlines()
            if line and not line.startswith("#") and not line.startswith("time_ms")]
    return [(shot, float(r[8]) / 1000, float(r[9]) / 1000)
            for shot, r in enumerate(rows, 1) if r[7] == "1"], len(rows)


with tempfile.TemporaryDirectory() as folder:
    for options in ([], ["--temperature", "30", "--servo-offset", "10"]):
        csv = Path(folder) / "room.csv"
        subprocess.run([sonarscan, "--demo", "--width", "40", "--no-filter", "--quiet",
                        "--csv", str(csv)] + options, check=True, env=env)
        cloud = Path(folder) / "cloud"
        subprocess.run([sonarscan, "--from", str(csv), "--ply", str(cloud)], check=True, env=env)
        points, shots = plotted(csv)
        assert len(points) > 50, len(points)

        read = open3d.io.read_point_cloud(str(cloud) + ".ply", format="ply")
        xyz = numpy.asarray(read.points)
        assert xyz.shape == (len(points), 3), xyz.shape
        expected = numpy.array([[x, y, 0] for _, x, y in points])
        assert numpy.abs(xyz - expected).max() < 1e-6, numpy.abs(xyz - expected).max()

        # The side and the shot as properties of their own, beside x, y and z.
        text = (Path(folder) / "cloud.ply").read_text().splitlines()
        header = text[:text.index("end_header") + 1]
        assert "property uchar side" in header and "property int shot" in header, header
        body = [line.split() for line in text[len(header):]]
        assert [int(b[4]) for b in body] == [shot for shot, _, _ in points]
        assert max(int(b[4]) for b in body) <= shots
        assert {int(b[3]) for b in body} <= {0, 1, 2}
print("point cloud read as written")
