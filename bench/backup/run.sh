#!/usr/bin/env bash
# Copy speed of a folder backup against cp -a and rsync -a of the same tree to
# the same disk, and the cost of a scheduled run that finds nothing new.
# Tree: 10 000 files of 4 KiB in 100 folders plus 16 files of 16 MiB under
# build/bench-data. Each copy starts from an empty target after a sync (so no
# writeback of an earlier copy falls into it); nothing is dropped from the page
# cache, for any of them. Best of 3 rounds, the peers taking turns. Then a
# forced second run with nothing changed (files linked to the first copy)
# against cp -al and rsync -a --link-dest, with du over both copies.
# Last, the flush that puts a finished copy on the disk: ours (write-back
# started as each file is written, then each file and folder of the copy
# fsynced) against syncfs of the destination's volume after an identical copy
# (cp -a), each on an idle disk and with about 2 GB of another program's
# unwritten data on the same volume. A missed flush goal makes the script exit 1.
# FLUSH_ONLY=1 runs only that last part.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${HARUKOPIER_BUILD_DIR:-build/linux}
if [ "$build" = build/linux ]; then
  cmake --build --preset linux --target backup_bench >/dev/null
else
  cmake --build "$build" --target backup_bench >/dev/null
fi
bench=$build/bench/backup/backup_bench
data="$PWD/build/bench-data"
tree="$data/tree"
rounds=${ROUNDS:-3}

if [ ! -f "$data/tree.done" ]; then
  rm -rf "$tree"
  mkdir -p "$data"
  echo "building the tree under $tree ..."
  "$bench" make-tree "$tree"
  touch "$data/tree.done"
  # A user's files are older than the run that reads them: a file changed in
  # the run's own second (or within the two-second step of a time stamp) counts
  # as changed and is never shared, so a tree made just now would be copied again.
  sleep 3
fi

now() { date +%s%N; }
best() { sort -n | head -1; }
ms() { for v in "$@"; do awk -v v="$v" 'BEGIN { printf " %.0f", v / 1e6 }'; done; echo; }

# Runs a command with a fresh, empty target and prints its wall time in ns; the
# command's own output is left in $data/last-output.
timed() {
  local target=$1; shift
  rm -rf "$target"; mkdir -p "$target"
  sync
  local start end
  start=$(now)
  "$@" >"$data/last-output"
  end=$(now)
  echo $((end - start))
}

if [ "${FLUSH_ONLY:-0}" != 1 ]; then
ours=(); cps=(); cpsyncs=(); rsyncs=(); copyInside=(); unchangedInside=(); flushes=()
for round in $(seq "$rounds"); do
  rm -rf "$data/config"
  "$bench" prepare "$data/config" "$tree" "$data/out-ours/" 1
  ours+=("$(timed "$data/out-ours" "$bench" run "$data/config")")
  result=$(tail -1 "$data/last-output")
  [ "${result%% *}" = completed ] || { echo "the folder backup did not complete: $result"; exit 1; }
  copyInside+=("$(echo "$result" | awk '{print $4}')")
  # Milliseconds of the run spent putting the copy on the disk (its flush).
  flushes+=("$(echo "$result" | awk '{print ($6 == "" ? 0 : $6) * 1000000}')")
  count=$(find "$data/out-ours" -type f | wc -l)
  [ "$count" -eq 10016 ] || { echo "our copy holds $count files, not 10016"; exit 1; }
  # The scheduled run that follows finds nothing new (force flag 1).
  sync
  result=$("$bench" run "$data/config")
  [ "${result%% *}" = unchanged ] || { echo "the scheduled run did not find the tree unchanged: $result"; exit 1; }
  unchangedInside+=("$(echo "$result" | awk '{print $4}')")
  cps+=("$(timed "$data/out-cp" cp -a "$tree" "$data/out-cp/")")
  # cp -a followed by sync: a copy that is on the disk when it is done, as ours is.
  cpsyncs+=("$(timed "$data/out-cp" bash -c "rm -rf '$data/out-cp' && cp -a '$tree' '$data/out-cp/' && sync")")
  rsyncs+=("$(timed "$data/out-rsync" rsync -a "$tree/" "$data/out-rsync/")")
done
rm -rf "$data/out-ours" "$data/out-cp" "$data/out-rsync"

# A forced second run with nothing changed: every file is linked to the first
# copy. Against cp -al and rsync -a --link-dest from the same first copy.
# Timed from outside, all three alike; du over both copies counts every shared
# file once.
links=(); linkFlushes=(); cpls=(); rsyncls=(); added=()
for round in $(seq "$rounds"); do
  rm -rf "$data/config" "$data/out-link" "$data/out-cpl" "$data/out-rsyncl"
  mkdir -p "$data/out-link" "$data/out-cpl" "$data/out-rsyncl"
  "$bench" prepare "$data/config" "$tree" "$data/out-link/" 0
  "$bench" run "$data/config" >/dev/null
  first=$(ls "$data/out-link")
  sleep 1  # the next copy folder gets the next second's name
  "$bench" prepare "$data/config" "$tree" "$data/out-link/" 0
  sync
  start=$(now); "$bench" run "$data/config" >"$data/last-output"; end=$(now)
  result=$(tail -1 "$data/last-output")
  [ "${result%% *}" = completed ] || { echo "the forced second run did not complete: $result"; exit 1; }
  links+=($((end - start)))
  linkFlushes+=("$(echo "$result" | awk '{print ($6 == "" ? 0 : $6) * 1000000}')")
  firstKb=$(du -sk "$data/out-link/$first" | awk '{print $1}')
  bothKb=$(du -sk "$data/out-link" | awk '{print $1}')
  added+=("$(awk -v f="$firstKb" -v b="$bothKb" 'BEGIN { printf "%.4f", (b - f) / f }')")
  second=$(ls "$data/out-link" | grep -v "^$first\$")
  cmp -s <(cd "$data/out-link/$first" && find . | sort) <(cd "$data/out-link/$second" && find . | sort) ||
    { echo "the two copies hold different trees"; exit 1; }
  cp -a "$tree" "$data/out-cpl/first"
  sync
  start=$(now); cp -al "$data/out-cpl/first" "$data/out-cpl/second"; end=$(now)
  cpls+=($((end - start)))
  cp -a "$tree" "$data/out-rsyncl/first"
  sync
  start=$(now); rsync -a --link-dest="$data/out-rsyncl/first" "$tree/" "$data/out-rsyncl/second/"; end=$(now)
  rsyncls+=($((end - start)))
done
echo "du (KiB): first copy $firstKb, both copies $bothKb"
rm -rf "$data/out-link" "$data/out-cpl" "$data/out-rsyncl"
l=$(printf '%s\n' "${links[@]}" | best)
# The linked run's flush, as for the first copy: cp -al leaves its copy unsynced.
lf=$(for i in "${!links[@]}"; do echo "${links[$i]} ${linkFlushes[$i]}"; done | sort -n | head -1 | awk '{print $2}')
cl=$(printf '%s\n' "${cpls[@]}" | best)
rl=$(printf '%s\n' "${rsyncls[@]}" | best)
ad=$(printf '%s\n' "${added[@]}" | sort -n | tail -1)

o=$(printf '%s\n' "${ours[@]}" | best)
c=$(printf '%s\n' "${cps[@]}" | best)
cs=$(printf '%s\n' "${cpsyncs[@]}" | best)
fl=$(printf '%s\n' "${flushes[@]}" | sort -n | head -1)
r=$(printf '%s\n' "${rsyncs[@]}" | best)
oi=$(printf '%s\n' "${copyInside[@]}" | best)
ui=$(printf '%s\n' "${unchangedInside[@]}" | best)
# Peers are timed from outside (process start included, alike for all three);
# the unchanged run is compared with the copy run as both are timed inside
# RunBackup, so process start-up does not swamp the short run.
echo "runs (ms): ours$(ms "${ours[@]}") | cp$(ms "${cps[@]}") | cp+sync$(ms "${cpsyncs[@]}") | rsync$(ms "${rsyncs[@]}") | unchanged$(ms "${unchangedInside[@]}") | flush inside ours$(ms "${flushes[@]}")"
echo "linked runs (ms): ours$(ms "${links[@]}") | flush inside ours$(ms "${linkFlushes[@]}") | cp -al$(ms "${cpls[@]}") | rsync --link-dest$(ms "${rsyncls[@]}")"
awk -v o="$o" -v c="$c" -v cs="$cs" -v fl="$fl" -v r="$r" -v oi="$oi" -v ui="$ui" 'BEGIN {
  printf "folder backup   %8.1f ms (best of runs; %.1f ms inside RunBackup, of it %.1f ms flushing)\n", o / 1e6, oi / 1e6, fl / 1e6
  printf "cp -a           %8.1f ms\n", c / 1e6
  printf "cp -a; sync     %8.1f ms\n", cs / 1e6
  printf "rsync -a        %8.1f ms\n", r / 1e6
  printf "unchanged run   %8.1f ms inside RunBackup\n", ui / 1e6
  printf "ours/cp        %6.3f  (ours on the disk when done, cp -a not)\n", o / c
  printf "ours-flush/cp  %6.3f  (goal <= 0.80, the copy alone) %s\n", (o - fl) / c, ((o - fl) / c <= 0.8 ? "met" : "MISSED")
  printf "ours/cp+sync   %6.3f  (goal <= 1.00, both on the disk when done) %s\n", o / cs, (o / cs <= 1.0 ? "met" : "MISSED")
  printf "ours/rsync     %6.3f  (goal <  1.00) %s\n", o / r, (o / r < 1.0 ? "met" : "MISSED")
  printf "unchanged/copy %6.3f  (goal <  0.05) %s\n", ui / oi, (ui / oi < 0.05 ? "met" : "MISSED")
}'
awk -v l="$l" -v lf="$lf" -v cl="$cl" -v rl="$rl" -v ad="$ad" 'BEGIN {
  printf "forced second run %8.1f ms (of it %.1f ms flushing), cp -al %8.1f ms, rsync --link-dest %8.1f ms\n", l / 1e6, lf / 1e6, cl / 1e6, rl / 1e6
  printf "linked/cp-al   %6.3f  (goal <= 1.10, ours on the disk when done, cp -al not) %s\n", l / cl, (l / cl <= 1.1 ? "met" : "MISSED")
  printf "linked-flush/cp-al %6.3f  (the copy alone)\n", (l - lf) / cl
  printf "linked/rsync   %6.3f  (goal <  1.00) %s\n", l / rl, (l / rl < 1.0 ? "met" : "MISSED")
  printf "second copy adds %.2f%% of the first copy (goal < 2%%) %s\n", ad * 100, (ad < 0.02 ? "met" : "MISSED")
}'
fi

# ---- the flush of a finished copy ----

# Another program's unwritten data: about 2 GB, written with plain writes (no
# fsync) just before the copy, on the destination's volume. Less when the
# kernel would start writing it back at once: above the background threshold
# (dirty_background_bytes, or dirty_background_ratio of the memory available)
# the flusher writes every dirty file, ours among them, and nothing would stay
# waiting. The copy's own data counts against the threshold too.
meminfo() { awk -v k="$1:" '$1 == k { printf "%.0f\n", $2 * 1024 }' /proc/meminfo; }
# A fifth of the bench tree, of the same make (2 000 files of 4 KiB in 20
# folders and 4 files of 16 MiB), so that the part takes a few minutes.
flushTree="$data/flush-tree"
if [ ! -f "$data/flush-tree.done" ]; then
  rm -rf "$flushTree"; mkdir -p "$flushTree/large"
  for i in $(seq 0 19); do cp -a "$tree/folder$i" "$flushTree/"; done
  for i in 0 1 2 3; do cp -a "$tree/large/large$i.bin" "$flushTree/large/"; done
  touch "$data/flush-tree.done"
  sleep 3  # older than the runs that read it, as above
fi
sync
treeBytes=$(du -sb "$flushTree" | awk '{print $1}')
background=$(cat /proc/sys/vm/dirty_background_bytes)
if [ "$background" -eq 0 ]; then
  background=$(( $(meminfo MemAvailable) / 100 * $(cat /proc/sys/vm/dirty_background_ratio) ))
fi
dirtyBytes=2000000000
room=$(( (background - treeBytes - $(meminfo Dirty)) / 10 * 9 ))
if [ "$room" -lt "$dirtyBytes" ]; then
  echo "the kernel starts write-back at $((background >> 20)) MiB of dirty data: $((room >> 20)) MiB of unrelated data instead of 2 GB"
  dirtyBytes=$room
fi
mib() { awk -v v="$1" 'BEGIN { printf "%.0f", v / 1048576 }'; }
dirtyFile="$data/someone-else.bin"
# Leaves $dirtyBytes of unwritten data in $dirtyFile.
makeDirty() { dd if=/dev/zero of="$dirtyFile" bs=1M count=$((dirtyBytes >> 20)) status=none; }
dropDirty() { rm -f "$dirtyFile"; sync; }
trap 'rm -f "$dirtyFile"' EXIT

# One measurement of each flush, ns; with "dirty", beside the unrelated data.
# Ours is the run's own flush (its log line); syncfs is timed by the bench
# program right after cp -a of the same tree, as the run used to flush.
oursFlush=(); syncfsFlush=(); treeFlush=(); oursIdle=(); oursDirty=(); syncfsIdle=(); syncfsDirty=()
dirtyLeft=()
flushRound() {
  local how=$1 result
  rm -rf "$data/config" "$data/out-flush"; mkdir -p "$data/out-flush"
  "$bench" prepare "$data/config" "$flushTree" "$data/out-flush/" 1
  sync
  if [ "$how" = dirty ]; then makeDirty; fi
  result=$("$bench" run "$data/config" | tail -1)
  if [ "$how" = dirty ]; then dirtyLeft+=("$(meminfo Dirty)"); fi
  [ "${result%% *}" = completed ] || { echo "the flush run did not complete: $result"; exit 1; }
  oursFlush+=("$(echo "$result" | awk '{print $6 * 1000000}')")
  dropDirty
  rm -rf "$data/out-flush"; mkdir -p "$data/out-flush"
  sync
  if [ "$how" = dirty ]; then makeDirty; fi
  cp -a "$flushTree" "$data/out-flush/copy"
  syncfsFlush+=("$("$bench" syncfs "$data/out-flush")")
  dropDirty
  if [ "$how" = idle ]; then
    # FlushTree alone on a copy whose write-back nobody started: what starting it early saves.
    rm -rf "$data/out-flush"; mkdir -p "$data/out-flush"
    sync
    cp -a "$flushTree" "$data/out-flush/copy"
    treeFlush+=("$("$bench" flush-tree "$data/out-flush/copy")")
  fi
  rm -rf "$data/out-flush"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
flushRounds=${FLUSH_ROUNDS:-3}
echo "flush: $(mib "$treeBytes") MiB copy, $(mib "$dirtyBytes") MiB of unrelated dirty data, $flushRounds rounds"
for round in $(seq "$flushRounds"); do
  oursFlush=(); syncfsFlush=()
  flushRound idle
  oursIdle+=("${oursFlush[0]}"); syncfsIdle+=("${syncfsFlush[0]}")
  oursFlush=(); syncfsFlush=()
  flushRound dirty
  oursDirty+=("${oursFlush[0]}"); syncfsDirty+=("${syncfsFlush[0]}")
done
echo "flush (ms): ours idle$(ms "${oursIdle[@]}") | ours dirty$(ms "${oursDirty[@]}") | syncfs idle$(ms "${syncfsIdle[@]}") | syncfs dirty$(ms "${syncfsDirty[@]}") | FlushTree alone idle$(ms "${treeFlush[@]}")"
echo "unrelated data still unwritten after our flush (MiB):$(for v in "${dirtyLeft[@]}"; do printf ' %s' "$(mib "$v")"; done)"
oi=$(printf '%s\n' "${oursIdle[@]}" | median)
od=$(printf '%s\n' "${oursDirty[@]}" | median)
si=$(printf '%s\n' "${syncfsIdle[@]}" | median)
sd=$(printf '%s\n' "${syncfsDirty[@]}" | median)
ti=$(printf '%s\n' "${treeFlush[@]}" | median)
flushStatus=0
awk -v oi="$oi" -v od="$od" -v si="$si" -v sd="$sd" -v ti="$ti" 'BEGIN {
  printf "flush, medians  ours (our files, write-back started early)   syncfs (the whole volume)\n"
  printf "  idle disk     %8.1f ms                                  %8.1f ms\n", oi / 1e6, si / 1e6
  printf "  dirty disk    %8.1f ms                                  %8.1f ms\n", od / 1e6, sd / 1e6
  printf "  FlushTree without write-back started early, idle: %.1f ms\n", ti / 1e6
  # The run gives its flush in whole milliseconds.
  if (oi < 1e6) oi = 1e6
  dirtyMet = od <= 1.2 * oi; idleMet = oi <= 1.5 * si
  printf "ours dirty/idle   %6.3f  (goal <= 1.20) %s\n", od / oi, (dirtyMet ? "met" : "MISSED: with much unrelated data unwritten the copy flushes its own files one by one, dearer than the one volume flush of an idle machine")
  printf "ours/syncfs idle  %6.3f  (goal <= 1.50) %s\n", oi / si, (idleMet ? "met" : "MISSED: our flush of an idle disk is slower than 1.5x syncfs")
  printf "syncfs dirty/idle %6.3f  (what the whole-volume flush cost)\n", sd / si
  exit !(dirtyMet && idleMet)
}' || flushStatus=1
exit $flushStatus
