#!/usr/bin/env bash
# CPU time of the running program while it sits idle (its 500 ms tick keeps running), as a
# share of one core, beside a minimal Qt dialog with an empty 500 ms timer idling at the same
# time. Needs a display: run it under scripts/with-xvfb.sh.
#   bench/idle_cpu.sh BUILD_DIR [SECONDS]
set -euo pipefail
build="$(realpath "$1")"
seconds="${2:-60}"
folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT

# Nanoseconds on a CPU, all threads of the process together.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{s += $1} END {print s}'; }

cd "$folder"
"$build/src/quillbox" >/dev/null 2>&1 &
quillbox=$!
"$build/bench/startup_baseline" idle >/dev/null 2>&1 &
baseline=$!
sleep 3  # past start-up
q0=$(cpu_ns "$quillbox"); b0=$(cpu_ns "$baseline")
sleep "$seconds"
q1=$(cpu_ns "$quillbox"); b1=$(cpu_ns "$baseline")
kill "$quillbox" "$baseline"; wait 2>/dev/null || true
awk -v q=$((q1 - q0)) -v b=$((b1 - b0)) -v s="$seconds" 'BEGIN {
  printf "idle for %ds: quillbox %.1f ms CPU = %.4f%% of a core (goal < 0.1%%); ", s, q/1e6, 100*q/1e9/s
  printf "empty-timer dialog %.1f ms = %.4f%%; ratio %.2f\n", b/1e6, 100*b/1e9/s, q/b }'
