# Whole-process measuring for the start-up benchmarks; sourced. The caller sets `scratch` to a
# folder of its own and calls take_tare once before measuring.

# Prints "seconds kilobytes" for one run of the command: wall clock to the microsecond, less the
# tare, and the peak memory.
measure() {
  local start end
  start=$EPOCHREALTIME
  /usr/bin/time -o "$scratch/peak" -f '%M' "$@" >/dev/null 2>&1 || true
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" -v t="${tare:-0}" -v k="$(tail -1 "$scratch/peak")" \
    'BEGIN { printf "%.4f %d\n", e - s - t, k }'
}
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
secs() { awk -v t="$1" 'BEGIN { printf "%.3fs", t }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{ if (b > 0) printf "%.2fx", a/b; else print "-" }'; }

# What measuring costs by itself (starting the timer's process), taken off every figure.
take_tare() {
  tare=0
  tare=$(for _ in $(seq 9); do measure /bin/true; done | cut -d' ' -f1 | median)
}
