#!/usr/bin/env bash
# Start to first paint and peak memory, Quillbox against a minimal dialog with as many buttons,
# run in turns in the same session. Prints the medians and the ratios.
#   bench/startup.sh BUILD_DIR [RUNS]
set -euo pipefail
build="$1"
runs="${2:-15}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

measure() {  # prints "seconds kilobytes" for one run
  /usr/bin/time -f '%e %M' "$1" 2>&1 >/dev/null | grep -E '^[0-9.]+ [0-9]+$' | tail -1
}
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

q_t=(); q_m=(); b_t=(); b_m=()
"$build/bench/startup_quillbox" >/dev/null 2>&1; "$build/bench/startup_baseline" >/dev/null 2>&1  # warm up
for _ in $(seq "$runs"); do
  read -r t m < <(measure "$build/bench/startup_quillbox"); q_t+=("$t"); q_m+=("$m")
  read -r t m < <(measure "$build/bench/startup_baseline"); b_t+=("$t"); b_m+=("$m")
done
qt=$(printf '%s\n' "${q_t[@]}" | median); qm=$(printf '%s\n' "${q_m[@]}" | median)
bt=$(printf '%s\n' "${b_t[@]}" | median); bm=$(printf '%s\n' "${b_m[@]}" | median)
echo "platform $QT_QPA_PLATFORM, $runs runs each, medians"
echo "start to first paint: quillbox ${qt}s, baseline ${bt}s, ratio $(awk -v a="$qt" -v b="$bt" 'BEGIN{printf "%.2f", a/b}') (goal <= 1.5)"
echo "peak memory:          quillbox ${qm}KiB, baseline ${bm}KiB, ratio $(awk -v a="$qm" -v b="$bm" 'BEGIN{printf "%.2f", a/b}') (goal <= 1.3)"
