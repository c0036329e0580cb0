#!/usr/bin/env bash
# Resident cost: the real program with seven active courses (day and interval
# schedules on, nothing due) runs for 60 s beside `sleep 60` and a minimal Qt
# tray program, all three started together under one X server (Xvfb; the
# offscreen platform without it). CPU time is counted over the 60 s after a 5 s
# warm-up, from the scheduler's own per-thread counters; peak RSS is VmHWM.
# Goals: under 0.1% of one core, and at most 10 MiB above the minimal tray program.
set -euo pipefail
cd "$(dirname "$0")/../.."
script="$PWD/bench/resident/run.sh"

measure() {
  # CPU nanoseconds of every thread of a process.
  local pid=$1 total=0 ns
  for stat in /proc/"$pid"/task/*/schedstat; do
    read -r ns _ < "$stat" || continue
    total=$((total + ns))
  done
  echo "$total"
}
peak_kib() { awk '/^VmHWM:/ {print $2}' /proc/"$1"/status; }

run_all() {
  XDG_CONFIG_HOME="$box/config" XDG_RUNTIME_DIR="$box/runtime" "$program" 2>"$box/program.err" &
  local p_program=$!
  XDG_RUNTIME_DIR="$box/runtime" "$peer" 2>/dev/null &
  local p_peer=$!
  sleep $((seconds + 60)) &
  local p_sleep=$!
  sleep 5
  local c_program c_peer c_sleep
  c_program=$(measure $p_program); c_peer=$(measure $p_peer); c_sleep=$(measure $p_sleep)
  sleep "$seconds"
  echo "program $(( $(measure $p_program) - c_program )) $(peak_kib $p_program)"
  echo "peer $(( $(measure $p_peer) - c_peer )) $(peak_kib $p_peer)"
  echo "sleep $(( $(measure $p_sleep) - c_sleep )) $(peak_kib $p_sleep)"
  kill -TERM $p_program $p_peer $p_sleep 2>/dev/null || true
  wait $p_program $p_peer $p_sleep 2>/dev/null || true
}

# Inside the X server: run and measure, print "name cpu-ns peak-kib" lines.
if [ "${1:-}" = "--measure" ]; then
  run_all
  exit 0
fi

build=${HARUKOPIER_BUILD_DIR:-build/linux}
program="$build/Harukopier"
peer="$build/bench/resident/harukopier_minimal_tray"
seconds=${RESIDENT_SECONDS:-60}
for binary in "$program" "$peer"; do
  [ -x "$binary" ] || { echo "resident: $binary is missing (build the linux preset)" >&2; exit 1; }
done

box=$(mktemp -d)
trap 'rm -rf "$box"' EXIT
mkdir -p "$box/config/Harukopier" "$box/runtime" "$box/source" "$box/dest"
chmod 700 "$box/runtime"
echo data > "$box/source/file.txt"

# Every course active; the interval every 59 hours counted from now, the day
# schedule twelve hours away: every tick reads its keys and finds nothing due.
read -r year month day hour minute second < <(date '+%Y %m %d %H %M %S')
far_hour=$(( (10#$hour + 12) % 24 ))
for letter in A B C D E F G; do
  cat >> "$box/config/Harukopier/Harukopier.INI" <<INI
[KobexProf $letter]
page1_action=1
page1_radi_folder=1
page1_edi_moto=$box/source
page1_edi_saki=$box/dest/
page2_kido_che=0
page2_jikan_che=1
page2_jikan_che_com=59
page2_jikan_che_jikan_radi=1
page2_hi_che=1
page2_hi_che_all_radi=1
page2_hi_che_hi_com=$far_hour
yEar=$year
mOn=$month
dAy=$day
hOu=$hour
mIn=$minute
sEc=$second
INI
done

export box program peer seconds
if command -v xvfb-run >/dev/null; then
  platform="xcb (Xvfb)"
  results=$(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM xvfb-run -a bash "$script" --measure)
else
  platform="offscreen"
  results=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen bash "$script" --measure)
fi

echo "resident cost over ${seconds} s, seven active courses, nothing due, platform $platform"
awk -v seconds="$seconds" '
  { cpu[$1] = $2 / 1e9; rss[$1] = $3 / 1024 }
  END {
    printf "  %-22s %8.3f s CPU  %7.4f%% of a core  peak RSS %6.1f MiB\n", "Harukopier", cpu["program"], 100 * cpu["program"] / seconds, rss["program"]
    printf "  %-22s %8.3f s CPU  %7.4f%% of a core  peak RSS %6.1f MiB\n", "minimal Qt tray", cpu["peer"], 100 * cpu["peer"] / seconds, rss["peer"]
    printf "  %-22s %8.3f s CPU  %7.4f%% of a core  peak RSS %6.1f MiB\n", "sleep", cpu["sleep"], 100 * cpu["sleep"] / seconds, rss["sleep"]
    share = 100 * cpu["program"] / seconds
    above = rss["program"] - rss["peer"]
    printf "  CPU: %.4f%% of a core (goal < 0.1%%): %s\n", share, share < 0.1 ? "met" : "MISSED"
    printf "  RSS: %.1f MiB above the minimal tray program (goal <= 10 MiB): %s\n", above, above <= 10 ? "met" : "MISSED"
    if (cpu["peer"] > 0) printf "  CPU ratio Harukopier / minimal tray: %.1f\n", cpu["program"] / cpu["peer"]
    exit (share < 0.1 && above <= 10) ? 0 : 1
  }' <<< "$results"
