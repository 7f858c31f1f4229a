#!/usr/bin/env python3
"""Runs the file benchmarks and Python's zipfile on the same entries, in the same run,
and prints the times with their ratio.

Usage: compare_zip_with_python.py PATH/TO/zundra_file_bench
"""
import json
import subprocess
import sys
import tempfile
import time
import zipfile
from pathlib import Path


def python_times(archive, folder, repeats=30):
    """Write the archive's entries again (deflate, level 5) and read every entry back."""
    with zipfile.ZipFile(archive) as source:
        entries = [(info.filename, source.read(info)) for info in source.infolist()]

    target = folder / ("python-" + archive.name)

    def write():
        with zipfile.ZipFile(target, "w") as out:
            for name, data in entries:
                info = zipfile.ZipInfo(name, date_time=(2013, 1, 1, 0, 0, 0))
                info.compress_type = zipfile.ZIP_DEFLATED
                out.writestr(info, data, compresslevel=5)

    def read():
        with zipfile.ZipFile(target) as archive_in:
            for info in archive_in.infolist():
                archive_in.read(info)

    def best(function):
        times = []
        for _ in range(repeats):
            start = time.perf_counter()
            function()
            times.append(time.perf_counter() - start)
        return min(times) * 1000.0

    write()
    return best(write), best(read)


def main(bench):
    with tempfile.TemporaryDirectory() as tmp:
        folder = Path(tmp)
        subprocess.run([bench, "--write-samples", str(folder)], check=True)
        result = subprocess.run([bench, "--benchmark_format=json", "--benchmark_repetitions=5",
                                 "--benchmark_report_aggregates_only=true"], check=True, capture_output=True, text=True)
        ours = {b["run_name"]: b["real_time"] for b in json.loads(result.stdout)["benchmarks"] if b["aggregate_name"] == "median"}

        preset_write, preset_read = python_times(folder / "sample.zdrpreset", folder)
        library_write, library_read = python_times(folder / "sample.zdrlib", folder)

    rows = [
        ("preset file, write", ours["writePresetFile"], preset_write),
        ("preset file, read", ours["readPresetFile"], preset_read),
        ("library file, write", ours["writeLibraryFile"], library_write),
        ("library file, read", ours["readLibraryFile"], library_read),
    ]
    print(f"{'':24}{'ours (ms)':>12}{'zipfile (ms)':>14}{'zipfile/ours':>14}")
    for name, mine, python in rows:
        print(f"{name:24}{mine:12.3f}{python:14.3f}{python / mine:14.2f}")
    print(f"{'preset, build in memory':24}{ours['buildPresetInMemory']:12.3f}")
    print("ours: median of 5 Google Benchmark repetitions; zipfile: best of 30. Writing includes our"
          " fsync and rename; zipfile's neither syncs nor parses XML.")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
