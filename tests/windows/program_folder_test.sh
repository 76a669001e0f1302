#!/usr/bin/env bash
# The Windows program folder runs on a machine with nothing else installed: its programs import
# only the system's own DLLs (and the engine's), and the engine exports exactly its control
# functions, by their plain C names.
#   tests/windows/program_folder_test.sh PROGRAM_FOLDER CONTROL_API_HEADER
set -euo pipefail
folder=$1
header=$2
system='^(kernel32|user32|gdi32|gdiplus|ole32|oleaut32|shell32|shlwapi|advapi32|msvcrt|ws2_32|windowscodecs|virelo-engine)\.dll$'
status=0
for binary in "$folder"/*.exe "$folder"/*.dll; do
  while read -r dll; do
    if ! [[ ${dll,,} =~ $system ]]; then
      echo "$(basename "$binary") imports $dll, which a bare Windows does not have"
      status=1
    fi
  done < <(x86_64-w64-mingw32-objdump -p "$binary" | sed -n 's/^\s*DLL Name: //p')
done
exported=$(x86_64-w64-mingw32-objdump -p "$folder/virelo-engine.dll" |
  sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^\s*\[ *[0-9]*\] //p' | sort)
declared=$(grep -o 'Overlay[A-Za-z]*(' "$header" | tr -d '(' | sort -u)
if [ "$exported" != "$declared" ]; then
  echo "virelo-engine.dll exports:"; echo "$exported"; echo "the control functions are:"; echo "$declared"
  status=1
fi
[ "$status" -eq 0 ] && echo "the program folder imports only system DLLs; the engine exports $(wc -l <<<"$declared") control functions"
exit "$status"
