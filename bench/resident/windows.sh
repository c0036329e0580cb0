#!/usr/bin/env bash
# Resident cost of Harukopier.exe under Wine: the program with seven active
# courses (interval and day schedules on, nothing due) and a minimal Win32 tray
# program built by the same toolchain run side by side for 60 s in one private
# prefix, under one X server (Xvfb). CPU time is counted over the 60 s after a
# 10 s warm-up from the kernel's per-thread counters of each Windows process;
# peak working set is the process's VmHWM. Wine's own server and desktop
# process serve both and are shown apart.
# Goals: CPU within 2x of the minimal program and under 0.1% of one core; peak
# working set within 3 MiB of it.
# usage: windows.sh <Harukopier.exe> [<settings file>]  (default: seven active
# courses backing up a small folder of a temporary folder, nothing due)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
script="$root/bench/resident/windows.sh"

cpu_ns() {  # CPU nanoseconds of every thread of a process
  local total=0 ns stat
  for stat in /proc/"$1"/task/*/schedstat; do
    read -r ns _ < "$stat" || continue
    total=$((total + ns))
  done
  echo "$total"
}
peak_kib() { awk '/^VmHWM:/ {print $2}' /proc/"$1"/status; }
pid_of() {  # the process of this prefix whose command line starts with $1
  local p
  for p in $(pgrep -f -- "$1"); do
    if tr '\0' '\n' < /proc/"$p"/environ 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then echo "$p"; return; fi
  done
}

# Inside the X server: run both, measure, print "name cpu-ns peak-kib" lines.
if [ "${1:-}" = "--measure" ]; then
  wine "$program" >/dev/null 2>&1 &
  p_program=$!
  sleep 3  # two first starts at the same moment race in a fresh prefix: the later one ended at once
  wine "$peer" >/dev/null 2>&1 &
  p_peer=$!
  sleep 10
  p_server=$(pid_of wineserver)
  p_desktop=$(pid_of 'C:\\windows\\system32\\explorer.exe')
  [ -d /proc/$p_program ] || { echo "resident: $program ended early" >&2; wineserver -k; exit 1; }
  [ -d /proc/$p_peer ] || { echo "resident: $peer ended early" >&2; wineserver -k; exit 1; }
  declare -A start
  for p in $p_program $p_peer $p_server $p_desktop; do start[$p]=$(cpu_ns "$p"); done
  sleep "$seconds"
  echo "program $(( $(cpu_ns $p_program) - start[$p_program] )) $(peak_kib $p_program)"
  echo "peer $(( $(cpu_ns $p_peer) - start[$p_peer] )) $(peak_kib $p_peer)"
  [ -n "$p_server" ] && echo "wineserver $(( $(cpu_ns $p_server) - start[$p_server] )) $(peak_kib $p_server)"
  [ -n "$p_desktop" ] && echo "desktop $(( $(cpu_ns $p_desktop) - start[$p_desktop] )) $(peak_kib $p_desktop)"
  wineserver -k || true
  exit 0
fi

[ $# -ge 1 ] || { echo "usage: windows.sh <Harukopier.exe> [<settings file>]" >&2; exit 2; }
program=$(realpath "$1")
peer="$root/build/windows/bench/resident/harukopier_minimal_tray_win32.exe"
seconds=${RESIDENT_SECONDS:-60}
for binary in "$program" "$peer"; do
  [ -f "$binary" ] || { echo "resident: $binary is missing (build the windows preset)" >&2; exit 1; }
done

box=$(mktemp -d)
export WINEPREFIX="$box/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null || true; rm -rf "$box"' EXIT
"$root/scripts/wine-prefix" "$WINEPREFIX"
app_data=$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null </dev/null | tr -d '\r')")
mkdir -p "$app_data/Harukopier" "$box/source" "$box/dest"
echo data > "$box/source/file.txt"

if [ $# -ge 2 ]; then
  cp "$2" "$app_data/Harukopier/Harukopier.INI"
else
  # Every course active; the interval every 59 hours counted from now, the day
  # schedule twelve hours away: every tick reads its keys and finds nothing due.
  source_w=$(winepath -w "$box/source")
  dest_w="$(winepath -w "$box/dest")\\"
  read -r year month day hour minute second < <(date '+%Y %m %d %H %M %S')
  far_hour=$(( (10#$hour + 12) % 24 ))
  for letter in A B C D E F G; do
    printf '%s\r\n' "[KobexProf $letter]" page1_action=1 page1_radi_folder=1 \
      "page1_edi_moto=$source_w" "page1_edi_saki=$dest_w" page2_kido_che=0 page2_jikan_che=1 \
      page2_jikan_che_com=59 page2_jikan_che_jikan_radi=1 page2_hi_che=1 page2_hi_che_all_radi=1 \
      "page2_hi_che_hi_com=$far_hour" "yEar=$year" "mOn=$month" "dAy=$day" "hOu=$hour" \
      "mIn=$minute" "sEc=$second"
  done > "$app_data/Harukopier/Harukopier.INI"
fi

# The server that `wine cmd` started above knows no X display; both programs must
# meet a fresh one inside the X server, or the later one ends at once.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
export program peer seconds
results=$(xvfb-run -a bash "$script" --measure </dev/null)
copies=$(find "$box/dest" -mindepth 1 -maxdepth 1 | wc -l)

echo "resident cost under Wine over ${seconds} s, seven active courses, nothing due"
echo "  Harukopier.exe $(stat -c %s "$program") bytes"
awk -v seconds="$seconds" -v copies="$copies" '
  { cpu[$1] = $2 / 1e9; rss[$1] = $3 / 1024 }
  END {
    row("Harukopier.exe", "program"); row("minimal Win32 tray", "peer")
    row("wineserver (shared)", "wineserver"); row("Wine desktop (shared)", "desktop")
    share = 100 * cpu["program"] / seconds
    ratio = cpu["peer"] > 0 ? cpu["program"] / cpu["peer"] : 0
    above = rss["program"] - rss["peer"]
    printf "  CPU: %.4f%% of a core (goal < 0.1%%): %s\n", share, share < 0.1 ? "met" : "MISSED"
    if (cpu["peer"] > 0)
      printf "  CPU ratio Harukopier / minimal tray: %.2f (goal <= 2): %s\n", ratio, ratio <= 2 ? "met" : "MISSED"
    else
      printf "  CPU ratio Harukopier / minimal tray: undefined, the minimal tray used no measurable CPU (goal <= 2): %s\n", cpu["program"] < 0.01 ? "met" : "MISSED"
    printf "  peak working set: %.1f MiB above the minimal tray program (goal <= 3 MiB): %s\n", above, above <= 3 ? "met" : "MISSED"
    if (copies > 0) printf "  %d copy folder(s) made: something was due (the run is not resident cost)\n", copies
    exit (share < 0.1 && above <= 3 && copies == 0) ? 0 : 1
  }
  function row(label, key) {
    if (key in cpu) printf "  %-22s %8.3f s CPU  %7.4f%% of a core  peak %6.1f MiB\n", label, cpu[key], 100 * cpu[key] / seconds, rss[key]
  }' <<< "$results"
