#!/usr/bin/env bash
# Runs fuzz targets for a bounded time each, from their seed corpora, and fails on any
# finding: a sanitizer report, a broken invariant, an input slower than 10 s or a process
# above 2 GB.
#
#   tests/fuzz/run.sh [BUILD_DIR [SECONDS [TARGET...]]]     (build/fuzz, 60, every target)
#
# What a target found is left in BUILD_DIR/fuzz-findings/TARGET/ (crash-*, timeout-*,
# oom-*, leak-*); replay one with `BUILD_DIR/tests/fuzz/epd-fuzz-TARGET FILE`. The inputs a
# run adds to the corpus stay in BUILD_DIR/fuzz-corpus/TARGET/, so that the next run goes on
# from them; the committed seeds are never written.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-build/fuzz}"
seconds="${2:-60}"
shift $(($# < 2 ? $# : 2))
targets=("$@")
((${#targets[@]})) || targets=(drawing panel converter trace state)

status=0
for target in "${targets[@]}"; do
  corpus="$build/fuzz-corpus/$target"
  findings="$build/fuzz-findings/$target"
  log="$build/fuzz-$target.log"
  mkdir -p "$corpus" "$findings"
  echo "== fuzzing $target for $seconds s"
  if "$build/tests/fuzz/epd-fuzz-$target" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" \
      "$corpus" "$here/$target/seeds" >"$log" 2>&1; then
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$log"
  else
    echo "epd-fuzz-$target found a fault; its input is in $findings/:"
    grep -v -E '^(#[0-9]|INFO:)' "$log" | tail -n 40
    status=1
  fi
done
exit "$status"
