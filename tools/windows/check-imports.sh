#!/usr/bin/env bash
# Fails when a program imports a DLL that is not part of Windows itself: each .exe has to
# run on its own, without DLLs shipped beside it.
#   check-imports.sh PROGRAM.exe...
set -euo pipefail
windows_own='^(advapi32|comdlg32|gdi32|imm32|kernel32|msvcrt|ole32|oleaut32|setupapi|shell32|user32|version|winmm|ws2_32)\.dll$'
status=0
for program in "$@"; do
    imports=$(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^\tDLL Name: //p')
    if [[ -z $imports ]]; then
        echo "$program: no imports found" >&2
        status=1
    fi
    while read -r dll; do
        if ! grep -qiE "$windows_own" <<<"$dll"; then
            echo "$program imports $dll, which Windows does not have" >&2
            status=1
        fi
    done <<<"$imports"
done
exit $status
