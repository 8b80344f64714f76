#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The README's recipe: sonarscan --json - into mosquitto_pub -l, through a
real broker on a loopback port of its own, read back by mosquitto_sub: the
metadata and one message a shot, equal to the CSV of the same scan."""
import csv
import json
import socket
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sonarscan = sys.argv[1]
environment = {"QT_QPA_PLATFORM": "offscreen", "PATH": "/usr/sbin:/usr/bin:/sbin:/bin"}


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_for_broker(port, broker):
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        assert broker.poll() is None, "mosquitto ended"
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return
        except OSError:
            time.sleep(0.05)
    raise AssertionError("the broker did not listen")


with tempfile.TemporaryDirectory() as folder:
    port = free_port()
    config = Path(folder) / "mosquitto.conf"
    config.write_text(f"listener {port} 127.0.0.1\nallow_anonymous true\npersistence false\n"
                      f"user root\nlog_dest file {folder}/mosquitto.log\n")
    broker = subprocess.Popen(["mosquitto", "-c", str(config)], env=environment,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subscriber = None
    try:
        wait_for_broker(port, broker)
        address = ["-h", "127.0.0.1", "-p", str(port), "-t", "sonar/demo", "-q", "1"]
        # Line-buffered, so that its SUBACK is seen when it comes.
        subscriber = subprocess.Popen(["stdbuf", "-oL", "mosquitto_sub", *address, "-C", "82", "-W", "60", "-d"],
                                      stdout=subprocess.PIPE, text=True, env=environment)
        # Published only once the subscription stands, or the first messages go nowhere.
        for line in subscriber.stdout:
            if "SUBACK" in line:
                break
        table = Path(folder) / "scan.csv"
        scan = subprocess.Popen([sonarscan, "--demo", "--width", "40", "--quiet", "--json", "-",
                                 "--csv", str(table)], stdout=subprocess.PIPE, env=environment)
        publish = subprocess.run(["mosquitto_pub", *address, "-l"], stdin=scan.stdout,
                                 env=environment)
        scan.stdout.close()
        assert scan.wait(60) == 0 and publish.returncode == 0, (scan.returncode, publish)
        received = [line for line in subscriber.stdout if line.startswith("{")]
        assert subscriber.wait(60) == 0, subscriber.returncode
    finally:
        for process in (subscriber, broker):
            if process and process.poll() is None:
                process.terminate()
                process.wait(10)

    assert len(received) == 82, len(received)
    metadata = json.loads(received[0])
    assert metadata["device"].startswith("demo (") and metadata["settings"]["width"] == 40
    with open(table, newline="") as lines:
        rows = list(csv.DictReader(line for line in lines if not line.startswith("#")))
    shots = [json.loads(message) for message in received[1:]]
    assert len(rows) == 81
    for shot, row in zip(shots, rows):
        for name, cell in row.items():
            if name == "note":
                expected = cell.split("; ") if cell else []
            elif name in ("filter", "plotted"):
                expected = cell == "1"
            elif cell == "":
                expected = None
            else:
                expected = float(cell) if name.endswith("_mm") else int(cell)
            assert shot[name] == expected, (name, shot, row)
print(f"mosquitto_sub received the metadata and {len(shots)} shots, equal to the CSV")
