#!/usr/bin/env bash
# What waiting costs: the same 14-program receive twice, once with immediate replies (the
# peer) and once with every reply delayed, so that the second run spends seconds more
# waiting. The difference in CPU time is the cost of the waiting. Starts its own JACK server.
# Usage: bench/waiting_cpu.sh [build folder] [reply delay in ms]
set -euo pipefail
build=${1:-build}
delay=${2:-300}
# A fixed name: JACK frees the entry a killed server left only for a server of the same name.
export JACK_DEFAULT_SERVER=zundra-bench
log=$(mktemp -d)

jackd -S -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 64 >"$log/jackd.log" 2>&1 &
jackd_pid=$!
emulator_pid=
cleanup() {
    [ -n "$emulator_pid" ] && kill "$emulator_pid" 2>/dev/null && wait "$emulator_pid" 2>/dev/null || true
    kill "$jackd_pid" 2>/dev/null && wait "$jackd_pid" 2>/dev/null || true
    rm -rf "$log"
}
trap cleanup EXIT

for _ in $(seq 100); do jack_lsp >/dev/null 2>&1 && break; sleep 0.05; done

run() {
    local delay=$1
    "$build/bin/zundra-emulator" --delay "$delay" >"$log/emulator.log" 2>&1 &
    emulator_pid=$!
    for _ in $(seq 100); do grep -q ready "$log/emulator.log" && break; sleep 0.05; done
    /usr/bin/time -f "%e %U %S" "$build/bench/zundra_receive_programs" >/dev/null 2>"$log/time-$delay.txt"
    kill "$emulator_pid"; wait "$emulator_pid" 2>/dev/null || true
    emulator_pid=
    read -r elapsed user system < <(tail -1 "$log/time-$delay.txt")
    printf "reply delay %4d ms: %6.2f s elapsed, %5.2f s user, %5.2f s system\n" "$delay" "$elapsed" "$user" "$system"
    echo "$elapsed $user $system" >"$log/result-$delay"
}

run 0
run "$delay"
read -r e0 u0 s0 <"$log/result-0"
read -r e1 u1 s1 <"$log/result-$delay"
awk -v e0="$e0" -v u0="$u0" -v s0="$s0" -v e1="$e1" -v u1="$u1" -v s1="$s1" 'BEGIN {
    printf "extra waiting: %.2f s; extra CPU for it: %.2f s (ratio %.3f; a core polling would be 1.0)\n", e1 - e0, (u1 + s1) - (u0 + s0), ((u1 + s1) - (u0 + s0)) / (e1 - e0)
}'
