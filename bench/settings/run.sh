#!/usr/bin/env bash
# Settings-store reads on an unchanged file of seven courses:
#   (a) natively, Google Benchmark, against a store that parses the file every time;
#   (b) the Windows build under Wine, against GetPrivateProfileStringA/IntA on the same file.
# Build first with `make bench` (or the linux and windows presets).
set -euo pipefail
cd "$(dirname "$0")/../.."

native=build/linux/bench/settings/settings_bench
windows=build/windows/bench/settings/settings_bench_win32.exe
for program in "$native" "$windows"; do
  if [ ! -x "$program" ]; then
    echo "bench/settings: $program is missing; build it with make bench" >&2
    exit 1
  fi
done

echo "-- (a) native: reads from an unchanged file"
"$native" --benchmark_min_time=0.3

echo "-- (b) Windows build under Wine: ProfileStore against the private-profile functions"
# Code page 932, so that the A functions return Japanese values as Shift-JIS. Wine
# takes it from LC_ALL even where the host lacks the locale (bash's warning about
# that is dropped).
LC_ALL=ja_JP.UTF-8 scripts/wine-run "$windows" 2> >(grep -v 'setlocale' >&2)
