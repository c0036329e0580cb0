#!/usr/bin/env bash
# CPU time that one hour of resident running costs: seven active courses with their
# schedules on and nothing due (Linux build, and the Windows build under Wine when
# it has been built).
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --build --preset linux --target schedule_bench >/dev/null
build/linux/bench/schedule/schedule_bench
if [ -x build/windows/bench/schedule/schedule_bench.exe ]; then
  echo "Windows build under Wine:"
  scripts/wine-run build/windows/bench/schedule/schedule_bench.exe | tr -d '\r'
fi
