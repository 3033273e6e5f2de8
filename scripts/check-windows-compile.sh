#!/usr/bin/env bash
# Compiles the Windows side of the core with Debian's MinGW-w64 cross
# compiler, so that a fault only Windows would see shows up here: the Windows
# platform files instead of the POSIX ones, and every other core file that
# needs no library Debian lacks for MinGW (libcurl, Qt, qtkeychain, ICU,
# OpenSSL, libidn2, libpsl, gumbo and GMime have no MinGW build in Debian; a file that includes one
# of them, directly or through a header, is left out and listed). It checks
# syntax and types (-fsyntax-only) with the warnings and definitions of the
# default build, taken from its compile_commands.json, and fails on any error
# or warning.
#
#   scripts/check-windows-compile.sh
set -euo pipefail
cd "$(dirname "$0")/.."

# The posix thread model: the win32 one of GCC 12 has no std::thread,
# std::mutex or std::call_once.
compiler=x86_64-w64-mingw32-g++-posix
build=build/default
# Folders of the core; window programs are built on Qt Widgets.
core_folders=(text storage net scanner engine)
# A missing header of one of these means a library Debian has no MinGW
# build of.
unavailable_headers='curl/|^Q|qt6keychain/|unicode/|openssl/|idn2\.h|libpsl\.h|gumbo\.h|gmime/'
# Header-only libraries, which serve every target: their include folders are
# offered alone, without the rest of the host's /usr/include.
header_only=(nlohmann)

[ -f "$build/compile_commands.json" ] || cmake --preset default >/dev/null

# The warnings, language level and definitions every core file is built with.
mapfile -t flags < <(python3 - "$build/compile_commands.json" <<'PYTHON'
import json, shlex, sys
for entry in json.load(open(sys.argv[1])):
    if entry["file"].endswith("/storage/data_folder.cpp"):
        for flag in shlex.split(entry["command"]):
            if flag.startswith(("-W", "-std=", "-D")) and not flag.startswith("-DQT_"):
                print(flag)
        break
PYTHON
)
[ "${#flags[@]}" -gt 0 ] || { echo "no compile command for storage/data_folder.cpp" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tavrion-mingw.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/include"
for library in "${header_only[@]}"; do
  ln -s "/usr/include/$library" "$work/include/$library"
done

sources=()
while IFS= read -r source; do
  sources+=("$source")
done < <(find "${core_folders[@]}" -name '*.cpp' -not -path '*/tests/*' -not -path '*/testing/*' \
           -not -path 'scanner/window/*' -not -name '*_posix.cpp' | sort)

# One result file per source: ok, skipped (with the missing header) or failed.
check_one() {
  local source="$1"
  local result="$work/results/$(echo "$source" | tr / _)"
  if "$compiler" -fsyntax-only "${flags[@]}" -Werror -I. -I"$work/include" -I"$build/generated" "$source" \
      >"$result.log" 2>&1; then
    echo "ok" >"$result"
    return
  fi
  local missing
  missing=$(sed -n 's/.*fatal error: \(.*\): No such file or directory/\1/p' "$result.log" | head -1)
  if [ -n "$missing" ] && echo "$missing" | grep -qE "$unavailable_headers"; then
    echo "skipped $missing" >"$result"
  else
    echo "failed" >"$result"
  fi
}

mkdir -p "$work/results"
running=0
for source in "${sources[@]}"; do
  check_one "$source" &
  running=$((running + 1))
  if [ "$running" -ge "$(nproc)" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

compiled=()
skipped=()
failed=()
for source in "${sources[@]}"; do
  result="$work/results/$(echo "$source" | tr / _)"
  read -r outcome missing <"$result"
  case "$outcome" in
    ok) compiled+=("$source") ;;
    skipped) skipped+=("$source ($missing)") ;;
    *) failed+=("$source"); cat "$result.log" >&2 ;;
  esac
done

echo "MinGW-w64 compiled ${#compiled[@]} files:"
printf '  %s\n' "${compiled[@]}"
echo "Left out, for a library without a MinGW build in Debian (${#skipped[@]}):"
printf '  %s\n' "${skipped[@]}"
if [ "${#failed[@]}" -gt 0 ]; then
  echo "FAILED on Windows (${#failed[@]}):" >&2
  printf '  %s\n' "${failed[@]}" >&2
  exit 1
fi
