#!/usr/bin/env bash
# The program on a desktop whose panel shows tray icons as StatusNotifierItems
# (KDE Plasma, GNOME with the AppIndicator extension, most Wayland desktops):
# a private session bus with a small watcher and notification service
# (sni_host.py), under Xvfb. The item must register with its title, icon and tip;
# its menu (com.canonical.dbusmenu) must hold the 12 items with their Japanese
# texts and the check marks of the moment the panel opens it; a course that
# failed must show in the tip and raise a notification whose click opens the run
# log (xdg-open); 「終了」 chosen in the panel's menu asks and ends the program.
#   sni_tray_test.sh <program> <sni_host.py>
# Exits 77 (skipped) when a tool is missing.
set -euo pipefail

python=/usr/bin/python3  # Debian's, with python3-dbus and python3-gi

if [ "${1:-}" != "--inside" ]; then
  program=$(realpath "$1")
  host=$(realpath "$2")
  for tool in dbus-run-session xvfb-run xdotool xwininfo flock "$python"; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
  done
  "$python" -c 'import dbus, gi.repository.GLib' 2>/dev/null ||
    { echo "skipped: python3-dbus or python3-gi is not installed"; exit 77; }
  box=$(mktemp -d)
  trap 'rm -rf "$box"' EXIT
  mkdir -p "$box/config/Harukopier" "$box/runtime" "$box/bin"
  chmod 700 "$box/runtime"
  # A backs up at start-up from a source that is not there: it fails. C is active.
  printf '[KobexProf A]\npage1_action=1\npage1_radi_folder=1\npage2_kido_che=1\npage1_edi_moto=%s\npage1_edi_saki=%s/\n[KobexProf C]\npage1_action=1\n' \
    "$box/missing" "$box" > "$box/config/Harukopier/Harukopier.INI"
  # The desktop's "open with the default program", as the test sees it.
  printf '#!/bin/sh\nprintf "%%s\\n" "$@" >> "%s/opened.txt"\n' "$box" > "$box/bin/xdg-open"
  chmod +x "$box/bin/xdg-open"
  export program host box python
  status=0
  dbus-run-session -- env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u QT_QPA_PLATFORMTHEME \
    -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION \
    xvfb-run -a -s "-screen 0 800x600x24 -dpi 96" bash "$0" --inside || status=$?
  exit $status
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

# check <json> <python expression over d> <what>
check() {
  "$python" -c 'import json, sys; d = json.loads(sys.argv[1]); sys.exit(0 if eval(sys.argv[2]) else 1)' "$1" "$2" ||
    fail "$3: $2 does not hold for $1"
}

record="$box/record.jsonl"
"$python" "$host" serve "$record" &
host_pid=$!
trap 'kill $host_pid 2>/dev/null || true' EXIT
wait_for '[ -s "$record" ]' 30 || fail "the watcher did not start"

PATH="$box/bin:$PATH" XDG_CONFIG_HOME="$box/config" XDG_RUNTIME_DIR="$box/runtime" \
  "$program" 2>"$box/stderr.txt" &
pid=$!
wait_for 'grep -q "\"registered\"" "$record"' 60 || fail "the item did not register: $(cat "$box/stderr.txt")"
wait_for 'grep -q "\"notification\"" "$record"' 60 || fail "no notification for A's failed run"

state=$("$python" "$host" inspect)
echo "item: $state"
check "$state" 'd["Title"] == "Harukopier" and d["Id"] == "Harukopier" and d["Status"] == "Active"' "title"
check "$state" 'd["Category"] == "ApplicationStatus"' "category"
check "$state" 'd["IconName"] or any(w >= 16 and p["opaque"] > w * h // 4 for w, h, p in d["IconPixmap"])' "icon"
check "$state" 'd["ToolTip"][2] == "Harukopier — A コースが失敗しています"' "tip"
labels='["A　コース", "B　コース", "C　コース", "D　コース", "E　コース", "F　コース", "G　コース", None,
         "今すぐバックアップ　!!", "バージョン情報", None, "終了"]'
check "$state" "[i.get('label') if i.get('type') != 'separator' else None for i in d['MenuItems']] == $labels" "menu"
check "$state" '[i.get("toggle-state") == 1 for i in d["MenuItems"]] == [True, False, True] + [False] * 9' "checks"
check "$state" 'all(i.get("toggle-type") == "checkmark" for i in d["MenuItems"] if i.get("toggle-state") == 1)' "check kind"

# The check marks are those of the moment the panel opens the menu.
sed -i '/^\[KobexProf C\]/,/^\[/ s/^page1_action=1$/page1_action=0/' "$box/config/Harukopier/Harukopier.INI"
printf '[KobexProf G]\npage1_action=1\n' >> "$box/config/Harukopier/Harukopier.INI"
state=$("$python" "$host" inspect)
check "$state" '[i.get("toggle-state") == 1 for i in d["MenuItems"]] == [True] + [False] * 5 + [True] + [False] * 5' \
  "checks after C was switched off and G on"

# The notification: one, naming A and where the run log is; a click opens the log.
notice=$(grep '"notification"' "$record" | head -1)
log="$box/config/Harukopier/Harukopier.log"
check "$notice" 'd["summary"] == "A　コースのバックアップ"' "notification title"
check "$notice" "'$log' in d['body'] and 'default' in d['actions']" "notification body and click"
"$python" "$host" click-notice "$("$python" -c 'import json, sys; print(json.loads(sys.argv[1])["notification"])' "$notice")"
wait_for 'grep -q "Harukopier.log" "$box/opened.txt" 2>/dev/null' 30 || fail "a click on the notification opened nothing"
grep -qx "file://$log" "$box/opened.txt" || fail "the click opened $(cat "$box/opened.txt"), not the run log"

# 「終了」 chosen in the panel's menu: the question, then Yes ends the program.
"$python" "$host" click-menu "終了"
box_shown() { xwininfo -root -children | grep -q '("Harukopier" "Harukopier")'; }
wait_for box_shown 30 || fail "no exit question"
kill -0 $pid || fail "the program ended before the answer"
# Yes, the default button: Return into the box (again, should the key come
# before the box has the keyboard focus).
ended=false
for attempt in 1 2 3 4 5 6 7 8 9 10; do
  for window in $(xdotool search --onlyvisible --name '^Harukopier$' 2>/dev/null); do
    xdotool windowfocus "$window" 2>/dev/null || true
  done
  xdotool key Return
  if wait_for '! kill -0 $pid 2>/dev/null' 6; then ended=true; break; fi
done
$ended || fail "Yes did not end the program"
status=0
wait $pid || status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
flock -n "$box/runtime/harbor_lights.lock" true || fail "the single-instance lock is still held"
echo "passed: item, title, icon, tip, menu with check marks, notification click, exit from the panel's menu"
