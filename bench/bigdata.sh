#!/usr/bin/env bash
# Start-up with growing data, Quillbox beside a minimal Qt dialog with as many buttons (the
# floor), run in turns in the same session, as whole processes. Needs a display: run it under
# scripts/with-xvfb.sh. The sets are written to a temporary folder and removed afterwards.
#   bench/bigdata.sh BUILD_DIR [RUNS] [CASES...]
# Cases: first (a first start: an empty folder each time), default (a start with the default set
# a first start wrote), 1k, 100k, 1m (51 snippets of that many UTF-16 units), sets1000, sets10000.
# For each case: start to first paint, start until the window has answered a click on a
# snippet line and painted itself again, peak memory (medians of RUNS), and in-process the
# milliseconds from a tool-tip event to the painted tip and from a wheel step over the list
# to the painted list.
set -euo pipefail
build="$(realpath "$1")"
runs="${2:-7}"
shift $(( $# >= 2 ? 2 : $# ))
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(first default 1k 100k 1m sets1000 sets10000)
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

probe_q="${QUILLBOX_PROBE:-$build/bench/startup_quillbox}"  # another build of the probe, to compare
probe_b="$build/bench/startup_baseline"

scratch="$data"
# shellcheck source=bench/measure.sh
source "$(dirname "$0")/measure.sh"

# A first start gets an empty folder of its own each time, made outside the measured process.
fresh() {
  [ "$c" = first ] || return 0
  args=(--folder "$(mktemp -d -p "$data")")
}

prepare() {  # prints the --folder arguments for the case
  local folder="$data/$1"
  case "$1" in
    first) return ;;
    default) mkdir -p "$folder" && "$probe_q" --folder "$folder" >/dev/null 2>&1 ;; # a first start writes the set
    1k) "$build/bench/make_bench_data" "$folder" slots 1024 ;;
    100k) "$build/bench/make_bench_data" "$folder" slots 102400 ;;
    1m) "$build/bench/make_bench_data" "$folder" slots 1048576 ;;
    sets*) "$build/bench/make_bench_data" "$folder" sets "${1#sets}" ;;
  esac
  echo "--folder $folder"
}

take_tare

printf '%-10s %9s %28s %28s %24s %16s %16s\n' case file "first paint (floor, ratio)" \
  "answers a click (floor, ratio)" "peak memory (floor, ratio)" "tip (CPU)" "wheel (CPU)"
notes=()
for c in "${cases[@]}"; do
  # shellcheck disable=SC2207
  args=($(prepare "$c"))
  file_mib="-"
  [ ${#args[@]} -eq 0 ] || file_mib=$(du -sm "${args[1]}/_SnippetFiles" | cut -f1)MiB
  fresh; "$probe_q" "${args[@]}" >/dev/null 2>&1; "$probe_b" >/dev/null 2>&1  # warm up
  q_t=(); q_m=(); b_t=(); b_m=(); q_c=(); b_c=()
  for _ in $(seq "$runs"); do
    fresh; read -r t m < <(measure "$probe_q" "${args[@]}"); q_t+=("$t"); q_m+=("$m")
    read -r t m < <(measure "$probe_b"); b_t+=("$t"); b_m+=("$m")
    fresh; read -r t _ < <(measure "$probe_q" "${args[@]}" --click); q_c+=("$t")
    read -r t _ < <(measure "$probe_b" --click); b_c+=("$t")
  done
  fresh
  qt=$(printf '%s\n' "${q_t[@]}" | median); bt=$(printf '%s\n' "${b_t[@]}" | median)
  qm=$(printf '%s\n' "${q_m[@]}" | median); bm=$(printf '%s\n' "${b_m[@]}" | median)
  qc=$(printf '%s\n' "${q_c[@]}" | median); bc=$(printf '%s\n' "${b_c[@]}" | median)
  read -r _ tip _ wheel _ tipc _ wheelc < <("$probe_q" "${args[@]}" --latency 2>/dev/null | grep tip_ms)
  read -r _ btip _ bwheel _ btipc _ bwheelc < <("$probe_b" --latency 2>/dev/null | grep tip_ms)
  printf '%-10s %9s %28s %28s %24s %16s %16s\n' "$c" "$file_mib" \
    "$(secs "$qt") ($(secs "$bt"), $(ratio "$qt" "$bt"))" "$(secs "$qc") ($(secs "$bc"), $(ratio "$qc" "$bc"))" \
    "$((qm / 1024))MiB ($((bm / 1024))MiB, $(ratio "$qm" "$bm"))" "${tip}ms (${tipc})" "${wheel}ms (${wheelc})"
  case "$c" in
    1k | 100k | 1m)  # the first click against the time the program's reader takes for the set
      read_s=$(for _ in 1 2 3; do "$build/bench/make_bench_data" "${args[1]}" read; done | median)
      after=$(awk -v c="$qc" -v r="$read_s" 'BEGIN { printf "%.3fs", c - r }')
      notes+=("$c: the reader takes $(secs "$read_s") for the set; the first click is answered $after after that, the start included")
      ;;
  esac
  rm -rf "${data:?}/$c"
done
[ ${#notes[@]} -eq 0 ] || printf '%s\n' "${notes[@]}"
echo "start-up figures without the ${tare}s the measuring itself takes;" \
  "floor's tip ${btip}ms (CPU ${btipc}), wheel ${bwheel}ms (CPU ${bwheelc}); $runs runs each, medians;" \
  "load average $(cut -d' ' -f1 /proc/loadavg) on $(nproc) cores; platform ${QT_QPA_PLATFORM:-xcb}"
