#!/usr/bin/env bash
# The Windows program links statically: every DLL it imports is a part of Windows.
# Further arguments name DLLs it must not import at all: they are loaded when
# first used, so that the program waiting in the tray does not carry them.
set -euo pipefail
objdump="$1"
exe="$2"
shift 2
mapfile -t dlls < <("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z')
if [ "${#dlls[@]}" -eq 0 ]; then
  echo "no import table found in $exe"
  exit 1
fi
system='^(kernel32|user32|gdi32|shell32|ole32|oleaut32|comctl32|comdlg32|advapi32|shlwapi|uxtheme|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+)\.dll$'
bad=0
for dll in "${dlls[@]}"; do
  if [[ ! "$dll" =~ $system ]]; then
    echo "not a system DLL: $dll"
    bad=1
  fi
  for late in "$@"; do
    if [ "$dll" = "$late.dll" ]; then
      echo "imported at start-up, though loaded when used: $dll"
      bad=1
    fi
  done
done
echo "imports: ${dlls[*]}"
exit "$bad"
