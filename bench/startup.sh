#!/usr/bin/env bash
# Start to first paint and peak memory, Quillbox against a minimal dialog with as many buttons,
# run in turns in the same session. Prints the medians and the ratios.
#   bench/startup.sh BUILD_DIR [RUNS]
set -euo pipefail
build="$1"
runs="${2:-15}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=bench/measure.sh
source "$(dirname "$0")/measure.sh"
take_tare

# Starts with the default set, which a first start (the warm-up) writes.
q_t=(); q_m=(); b_t=(); b_m=()
"$build/bench/startup_quillbox" --folder "$scratch" >/dev/null 2>&1; "$build/bench/startup_baseline" >/dev/null 2>&1  # warm up
for _ in $(seq "$runs"); do
  read -r t m < <(measure "$build/bench/startup_quillbox" --folder "$scratch"); q_t+=("$t"); q_m+=("$m")
  read -r t m < <(measure "$build/bench/startup_baseline"); b_t+=("$t"); b_m+=("$m")
done
qt=$(printf '%s\n' "${q_t[@]}" | median); qm=$(printf '%s\n' "${q_m[@]}" | median)
bt=$(printf '%s\n' "${b_t[@]}" | median); bm=$(printf '%s\n' "${b_m[@]}" | median)
echo "platform $QT_QPA_PLATFORM, $runs runs each, medians, without the $(secs "$tare") the measuring itself takes"
echo "start to first paint: quillbox $(secs "$qt"), baseline $(secs "$bt"), ratio $(ratio "$qt" "$bt") (goal <= 1.2x)"
echo "peak memory:          quillbox ${qm}KiB, baseline ${bm}KiB, ratio $(ratio "$qm" "$bm") (goal <= 1.2x)"
