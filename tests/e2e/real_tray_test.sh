#!/usr/bin/env bash
# The program on a real X11 desktop: Xvfb with a notification area (trayer). The
# icon must be embedded in the tray; a left click opens nothing; a right click
# opens the popup menu at the pointer; Esc closes it; 「終了」 asks its Yes/No
# question and Yes ends the program with status 0, lock released.
#   real_tray_test.sh <program>
# Exits 77 (skipped) when Xvfb, trayer or xdotool is missing.
set -euo pipefail

if [ "${1:-}" != "--inside" ]; then
  program=$(realpath "$1")
  for tool in xvfb-run trayer xdotool xwininfo flock; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
  done
  box=$(mktemp -d)
  trap 'rm -rf "$box"' EXIT
  mkdir -p "$box/config/Harukopier" "$box/runtime"
  chmod 700 "$box/runtime"
  printf '[KobexProf A]\npage1_action=1\n' > "$box/config/Harukopier/Harukopier.INI"
  export program box
  exec env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 800x600x24 -dpi 96" \
    bash "$0" --inside
fi

fail() { echo "FAILED: $*"; exit 1; }

# Polls `condition` (a shell command) every 0.1 s for up to $2 seconds.
wait_for() {
  local condition=$1 seconds=$2 i
  for ((i = 0; i < seconds * 10; i++)); do
    eval "$condition" && return 0
    sleep 0.1
  done
  return 1
}

# A right click on the icon until the menu is up (a click that comes while the
# previous menu still lets go of the pointer is lost, as it would be for a person).
open_menu() {
  local attempt
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove "$cx" "$cy" click 3
    wait_for '[ "$(top_windows)" -eq 1 ]' 3 && return 0
  done
  return 1
}

# Top-level windows of the program (menus, boxes); the embedded icon is deeper in the tree.
top_windows() { xwininfo -root -children | grep -c '("Harukopier" "Harukopier")' || true; }
# The exit question: a top-level window centred on the screen, well below the
# menu, which opens at the pointer on the tray.
box_shown() {
  xwininfo -root -children | grep '("Harukopier" "Harukopier")' |
    awk '{ split($NF, p, /\+/); if (p[3] > 100) found = 1 } END { exit !found }'
}
icon_line() { xwininfo -root -tree | grep '("Harukopier" "Harukopier")' | grep -E '^ {7,}' | head -1; }

trayer --edge top --align right --widthtype request --height 32 --transparent false >/dev/null 2>&1 &
tray=$!
trap 'kill $tray 2>/dev/null || true' EXIT
wait_for 'xwininfo -root -tree | grep -q "\"panel\""' 30 || fail "the tray did not start"

XDG_CONFIG_HOME="$box/config" XDG_RUNTIME_DIR="$box/runtime" "$program" 2>"$box/stderr.txt" &
pid=$!
wait_for '[ -n "$(icon_line)" ]' 60 || fail "no icon in the tray: $(cat "$box/stderr.txt")"
# "... 22x30+0+0  +777+1": the last field is the icon's place on the screen.
read -r x y w h < <(icon_line | awk '{ split($(NF-1), s, /[x+]/); split($NF, p, /\+/); print p[2], p[3], s[1], s[2] }')
cx=$((x + w / 2)); cy=$((y + h / 2))
echo "icon at $cx,$cy"

xdotool mousemove "$cx" "$cy" click 1
sleep 1
[ "$(top_windows)" -eq 0 ] || fail "a left click opened a window"

open_menu || fail "a right click opened no menu"
xdotool key Escape
wait_for '[ "$(top_windows)" -eq 0 ]' 30 || fail "Esc did not close the menu"

open_menu || fail "the second right click opened no menu"
xdotool key Up Return   # the last item, 「終了」
wait_for box_shown 30 || fail "no exit question"
kill -0 $pid || fail "the program ended before the answer"
xdotool key Return      # Yes, the default button
wait_for '! kill -0 $pid 2>/dev/null' 60 || fail "Yes did not end the program"
status=0
wait $pid || status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
flock -n "$box/runtime/harbor_lights.lock" true || fail "the single-instance lock is still held"
echo "passed: icon, left click, menu, Esc, exit question, Yes"
