#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""A recording reads as it is in pandas, and in numpy once the metadata lines
are skipped: a 40-degree demo sweep taken with sonarscan; and the pings of
shots of several split as the README shows."""
import subprocess
import sys
import tempfile
from pathlib import Path

import numpy
import pandas

sonarscan = sys.argv[1]
with tempfile.TemporaryDirectory() as folder:
    path = Path(folder) / "room.csv"
    subprocess.run([sonarscan, "--demo", "--width", "40", "--quiet", "--csv", str(path)],
                   check=True, env={"QT_QPA_PLATFORM": "offscreen", "PATH": "/usr/bin:/bin"})
    columns = ["time_ms", "angle_deg", "left_raw", "right_raw", "left_mm", "right_mm",
               "filter", "plotted", "x_mm", "y_mm", "note"]

    # Without the dtype, a file of empty notes gives a float column that has no .str.
    frame = pandas.read_csv(path, comment="#", dtype={"note": str})
    assert list(frame.columns) == columns, list(frame.columns)
    assert len(frame) == 81, len(frame)
    assert frame["angle_deg"].iloc[0] == 90 and frame["time_ms"].iloc[0] == 0
    assert frame["left_mm"].dtype == float and frame["y_mm"].dtype == float
    assert abs(frame["y_mm"].iloc[0] - 1198.5) < 1e-9, frame["y_mm"].iloc[0]
    assert frame["note"].isna().all()
    assert not frame["note"].str.contains("no reply", na=False).any()

    # genfromtxt takes its names from the first line, comment or not.
    table = numpy.genfromtxt(path, delimiter=",", names=True, comments="#", skip_header=3)
    assert list(table.dtype.names) == columns, table.dtype.names
    assert len(table) == 81 and table["angle_deg"][0] == 90

    # Five pings a shot at the front wall: each ping's pair, their median in the row.
    path = Path(folder) / "pings.csv"
    subprocess.run([sonarscan, "--demo", "--shots", "4", "--pings", "5", "--quiet", "--csv",
                    str(path)], check=True, env={"QT_QPA_PLATFORM": "offscreen", "PATH": "/usr/bin:/bin"})
    frame = pandas.read_csv(path, comment="#", dtype={"note": str})
    pings = frame["note"].str.extract(r"pings ([^;]*)")[0].str.split(" ", expand=True)
    left = pings.apply(lambda ping: pandas.to_numeric(ping.str.split("/").str[0], errors="coerce"))
    right = pings.apply(lambda ping: pandas.to_numeric(ping.str.split("/").str[1], errors="coerce"))
    assert pings.shape == (4, 5), pings.shape
    assert (left.median(axis=1) == frame["left_raw"]).all(), left
    assert (right.median(axis=1) == frame["right_raw"]).all(), right
print("pandas and numpy read the recording")
