#!/usr/bin/env bash
# Fails when a C++ file of the project differs from clang-format's output,
# when an include crosses the layer table (scripts/check-layers.sh) or when
# clang-tidy (the checks in .clang-tidy) reports a finding. clang-tidy
# reads the compile commands of a configured build, the default one unless
# another folder is given.
#
#   scripts/check-style.sh [BUILD_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build/default}"
jobs="$(nproc)"

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
echo "clang-format: ${#sources[@]} files"
clang-format-14 --dry-run -Werror "${sources[@]}"

echo "layers: docs/internals/layers.md"
scripts/check-layers.sh

# The code the programs run; tests and fuzz targets are checked by their
# builds' warnings and sanitizers instead, and cost as much again to parse.
mapfile -t checked < <(git ls-files '*.cpp' | grep -v -e '/tests/' -e '/testing/' -e '^fuzz/' -e '^bench/')
echo "clang-tidy: ${#checked[@]} files"
run-clang-tidy-14 -p "$build" -j "$jobs" -quiet "${checked[@]/#/$PWD/}" >"$build/clang-tidy.log" 2>&1 || {
  grep -E "(warning|error): " "$build/clang-tidy.log" | sed 's/\x1b\[[0-9;]*m//g' | sort -u >&2
  echo "clang-tidy reported findings (full log: $build/clang-tidy.log)" >&2
  exit 1
}
