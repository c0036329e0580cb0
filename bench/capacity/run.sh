#!/usr/bin/env bash
# The cost of the capacity limit over a long history: 100 copies of the backup
# bench's tree (10,016 files), linked to each other as real copies are, and a
# forced run of the course with the limit on against the same run with it off.
# The difference is what the check costs: its time, and the peak memory of the
# process. The first run with the limit on walks copies made by hand (cp -al,
# which leaves no summary); the runs after it read what is known of each copy.
# Best of 3 runs each. HARUKOPIER_BENCH_BIN runs another build's backup_bench
# (an older version, to compare).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${HARUKOPIER_BUILD_DIR:-build/linux}
if [ -z "${HARUKOPIER_BENCH_BIN:-}" ]; then
  cmake --build "$build" --target backup_bench >/dev/null
fi
bench=${HARUKOPIER_BENCH_BIN:-$build/bench/backup/backup_bench}
data="$PWD/build/bench-data"
tree="$data/tree"
copies=${COPIES:-100}

if [ ! -f "$data/tree.done" ]; then
  rm -rf "$tree"; mkdir -p "$data"
  "$bench" make-tree "$tree"
  touch "$data/tree.done"
fi

dest="$data/capacity-dest"
config="$data/capacity-config"
rm -rf "$dest" "$config"; mkdir -p "$dest"
"$bench" prepare "$config" "$tree" "$dest/" 0 >/dev/null
first=$("$bench" run "$config")
[ "${first%% *}" = completed ] || { echo "the first copy did not complete: $first"; exit 1; }
made=$(ls "$dest")
# The history: copies of earlier days, each linked to the first.
for i in $(seq 2 "$copies"); do
  cp -al "$dest/$made" "$dest/KobexA2000$(printf '%02d' $(( (i - 1) / 28 + 1 )))$(printf '%02d' $(( (i - 1) % 28 + 1 )))120000"
done
echo "history: $(ls "$dest" | wc -l) copies of $(find "$tree" -type f | wc -l) files"

# The settings file has CR LF line ends.
limit() { # on|off
  sed -i '/^page3_youryo_/d' "$config/Harukopier.INI"
  if [ "$1" = on ]; then
    # 1000 GB: nothing is removed, the whole history is weighed.
    sed -i 's/^\[KobexProf A\]\r$/[KobexProf A]\r\npage3_youryo_che=1\r\npage3_youryo_com=1000\r/' "$config/Harukopier.INI"
    grep -q '^page3_youryo_che=1' "$config/Harukopier.INI" || { echo "the limit could not be set" >&2; exit 1; }
  fi
}
run() { # prints "ms KiB": the time inside RunBackup, the process's peak resident memory
  sed -i 's/^flag=.*\r$/flag=0\r/' "$config/Harukopier.INI"
  local out
  out=$(/usr/bin/time -f '%M' -o "$data/capacity-rss" "$bench" run "$config")
  [ "${out%% *}" = completed ] || { echo "a run did not complete: $out" >&2; exit 1; }
  echo "$out" | awk -v rss="$(tail -1 "$data/capacity-rss")" '{printf "%.1f %d\n", $4 / 1e6, rss}'
}

limit on
walk=$(run)
offs=(); ons=()
for round in 1 2 3; do
  limit off; offs+=("$(run)")
  limit on; ons+=("$(run)")
done
best() { printf '%s\n' "$@" | sort -n | head -1; }
off=$(best "${offs[@]}"); on=$(best "${ons[@]}")
echo "runs (ms KiB): limit off: ${offs[*]} | limit on: ${ons[*]} | first with the limit on (walks the copies): $walk"
awk -v off="$off" -v on="$on" -v walk="$walk" 'BEGIN {
  split(off, a, " "); split(on, b, " "); split(walk, w, " ")
  t = b[1] - a[1]; m = (b[2] - a[2]) / 1024
  printf "capacity check  %7.1f ms, %5.1f MiB more peak memory (goal <= 500 ms, <= 20 MiB) %s\n", t, m,
         (t <= 500 && m <= 20 ? "met" : "MISSED")
  printf "first check of copies made by hand %7.1f ms, %5.1f MiB\n", w[1] - a[1], (w[2] - a[2]) / 1024
}'
[ -n "${KEEP:-}" ] || rm -rf "$dest" "$config"
