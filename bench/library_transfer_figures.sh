#!/usr/bin/env bash
# Library reception and write over jackd at 64 frames and over PipeWire (with WirePlumber,
# through pw-jack) at 64, 1024 (a desktop's usual quantum) and 2048 frames, each against the
# time the same bytes need on a MIDI DIN wire. Every run starts its own private server.
# Usage: bench/library_transfer_figures.sh [build folder] [runs per figure]
set -euo pipefail
build=${1:-build}
runs=${2:-5}
bench="$build/bin/zundra_library_transfer_bench"

echo "=== jackd"
"$bench" "$runs" 64

for frames in 64 1024 2048; do
    echo "=== PipeWire, quantum forced to $frames"
    pw-jack "$bench" "$runs" "$frames"
done
