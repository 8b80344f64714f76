#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""sonarscan --json: one scan written as CSV and as JSON Lines at once gives
the same shots with the same numbers, nulls where the CSV leaves a cell empty
and the note as a list; pandas reads the stream; a reader that leaves ends the
scan with 141 and the CSV beside it keeps its rows."""
import csv
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
from pathlib import Path

import pandas

sonarscan, sonarboard = sys.argv[1], sys.argv[2]
environment = {"QT_QPA_PLATFORM": "offscreen", "PATH": "/usr/bin:/bin"}
columns = ["time_ms", "angle_deg", "left_raw", "right_raw", "left_mm", "right_mm",
           "filter", "plotted", "x_mm", "y_mm", "note"]


def csv_rows(path):
    with open(path, newline="") as lines:
        rows = [line for line in lines if not line.startswith("#")]
    return list(csv.DictReader(rows))


def typed(name, cell):
    """What the JSON field must hold for a CSV cell."""
    if name == "note":
        return cell.split("; ") if cell else []
    if name in ("filter", "plotted"):
        return cell == "1"
    if cell == "":
        return None
    return float(cell) if name.endswith("_mm") else int(cell)


def start_board(arguments):
    board = subprocess.Popen([sonarboard] + arguments, stdout=subprocess.PIPE, text=True,
                             env=environment)
    for line in board.stdout:
        match = re.match(r"^\w+: device (\S+)$", line.strip())
        if match:
            return board, match.group(1)
    raise AssertionError("sonarboard printed no device")


with tempfile.TemporaryDirectory() as folder:
    # A board that loses replies, so that rows without ranges and with notes come too.
    board, device = start_board(["--drop", "30", "--fault-count", "24", "--seed", "7"])
    try:
        table, stream = Path(folder) / "scan.csv", Path(folder) / "scan.jsonl"
        scan = subprocess.run([sonarscan, "--port", device, "--width", "40", "--quiet",
                               "--csv", str(table), "--json", str(stream)],
                              env=environment, stderr=subprocess.PIPE, text=True)
    finally:
        board.send_signal(signal.SIGTERM)
        board.wait(10)
    assert scan.returncode == 3, (scan.returncode, scan.stderr)
    lines = stream.read_text().splitlines()
    metadata = json.loads(lines[0])
    assert metadata["device"] == device and metadata["firmware"] == "1.0", metadata
    assert metadata["settings"]["width"] == 40 and metadata["settings"]["sweep"], metadata
    header = [line for line in table.read_text().splitlines() if line.startswith("# started ")]
    assert header == ["# started " + metadata["started"]], (header, metadata)

    shots = [json.loads(line) for line in lines[1:]]
    rows = csv_rows(table)
    assert len(shots) == len(rows) == 81, (len(shots), len(rows))
    for shot, row in zip(shots, rows):
        assert sorted(shot) == sorted(columns), sorted(shot)
        for name in columns:
            assert shot[name] == typed(name, row[name]), (name, shot, row)
    assert any(shot["left_raw"] is None and "no reply" in shot["note"] for shot in shots)
    assert any(shot["plotted"] and shot["note"] == [] for shot in shots)

    # pandas, as the README shows it: the first line is the metadata.
    frame = pandas.read_json(stream, lines=True).iloc[1:]
    frame = frame[columns].reset_index(drop=True)
    reference = pandas.read_csv(table, comment="#", dtype={"note": str})
    assert len(frame) == 81
    for name in ["time_ms", "angle_deg", "left_raw", "right_mm", "x_mm", "y_mm"]:
        assert frame[name].astype(float).equals(reference[name].astype(float)), name
    assert (frame["plotted"] == reference["plotted"].astype(bool)).all()

    # "| head -n 3": the scan ends with 141 at its next shot, the CSV file keeps its rows.
    table = Path(folder) / "kept.csv"
    scan = subprocess.Popen([sonarscan, "--demo", "--shots", "1000000", "--csv", str(table),
                             "--json", "-"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            env=environment)
    head = [scan.stdout.readline() for _ in range(3)]
    scan.stdout.close()
    assert scan.wait(30) == 141, scan.returncode
    assert b"sonarscan" not in scan.stderr.read()
    assert json.loads(head[0])["device"].startswith("demo (") and len(head) == 3
    kept = csv_rows(table)
    assert len(kept) >= 2, len(kept)
    assert os.path.exists(table) and not list(Path(folder).glob("kept.csv.*"))
print("JSON Lines carry the CSV's shots; pandas reads them")
