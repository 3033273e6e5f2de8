#!/usr/bin/env bash
# Checks the Debian package that scripts/package.sh built (or the one named):
# lintian finds no error or warning, the menu entries (with the window class
# each window sets) and the AppStream metadata validate, the package
# recommends a Secret Service provider, the user guide and every picture the
# installed documents show are there, every program has its manual page,
# whose options are those of its --help, hardening-check finds every
# protection in every program, and the programs unpacked into a
# throwaway root run from there: --version of each, tavrion_engine, and one
# tavrion_scan --no-feeds against a local server, whose JSON members are
# those the manual page lists. The benchmark list of docs/development.md is
# checked against bench/ as well.
#
#   scripts/check-package.sh [PACKAGE.deb]
#
# The programs run in a network namespace of their own, which holds nothing
# but its loopback: the engine's sample target names a real host, and not
# even a name query may leave the machine. That takes root or unprivileged
# user namespaces.
set -euo pipefail
cd "$(dirname "$0")/.."

# Lintian's only warning for a package that is not meant for Debian's archive.
lintian_not_for_debian=initial-upload-closes-no-bugs
desktop_entry_count=3
secret_service_providers="gnome-keyring | kwalletmanager"

fail() {
  echo "check-package: $*" >&2
  exit 1
}

# The scan of a local site, run inside the namespace: its loopback comes up,
# a static server answers on it and tavrion_scan scans it once.
if [ "${1:-}" = "--scan-inside-namespace" ]; then
  root="$2"
  work="$3"
  ip link set lo up
  mkdir -p "$work/site"
  echo '<html><head><title>Pagina di prova</title></head><body>Benvenuti.</body></html>' \
    >"$work/site/index.html"
  python3 -u -m http.server --bind 127.0.0.1 --directory "$work/site" 0 >"$work/server.log" 2>&1 &
  server=$!
  trap 'kill "$server"' EXIT
  port=""
  for _ in $(seq 100); do
    port=$(sed -n 's/.* port \([0-9]*\) .*/\1/p' "$work/server.log")
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || fail "the local server did not start: $(cat "$work/server.log")"
  status=0
  "$root/usr/bin/tavrion_scan" --json --no-feeds "http://127.0.0.1:$port/" \
    >"$work/scan.json" 2>"$work/scan.log" || status=$?
  # 0 and 1 are both verdicts; 2 and anything else are failures.
  [ "$status" -le 1 ] || fail "tavrion_scan ended with status $status: $(cat "$work/scan.log")"
  python3 - "$work/scan.json" "http://127.0.0.1:$port/" "$work/json-members.txt" <<'PYTHON' || fail "tavrion_scan: $(cat "$work/scan.log")"
import json, sys
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
assert len(lines) == 1, lines
record = json.loads(lines[0])
# "source" comes only with the links of an e-mail (--eml).
members = [m for m in open(sys.argv[3], encoding="utf-8").read().split() if m != "source"]
assert list(record) == members, (list(record), members)
assert record["url"] == sys.argv[2], record
assert record["ending"] == "completed", record
assert 0 <= record["score"] <= 100, record
print(f"tavrion_scan: {record['url']} scored {record['score']}, {record['verdict']}")
PYTHON
  exit 0
fi

deb="${1:-}"
if [ -z "$deb" ]; then
  debs=(build/package/tavrion_*.deb)
  [ -f "${debs[0]}" ] || fail "no package in build/package; run scripts/package.sh first"
  deb="${debs[0]}"
fi
echo "Checking $deb"

if unshare --net true 2>/dev/null; then
  isolated=(unshare --net)
elif unshare --map-root-user --net true 2>/dev/null; then
  isolated=(unshare --map-root-user --net)
else
  fail "cannot make a network namespace (needs root or user namespaces)"
fi

lintian --fail-on error,warning --suppress-tags "$lintian_not_for_debian" "$deb"
echo "lintian: clean"

work=$(mktemp -d "${TMPDIR:-/tmp}/tavrion-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
root="$work/root"
dpkg -x "$deb" "$root"

# Hints (such as "Security could also be Settings") are advice, not faults.
entries=("$root"/usr/share/applications/*.desktop)
[ "${#entries[@]}" -eq "$desktop_entry_count" ] ||
  fail "expected $desktop_entry_count menu entries, found ${#entries[@]}"
for entry in "${entries[@]}"; do
  findings=$(desktop-file-validate "$entry" 2>&1 | grep -v ': hint: ' || true)
  [ -z "$findings" ] || fail "$findings"
  program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [ -x "$root/usr/bin/$program" ] || fail "$(basename "$entry") starts $program, which is not in /usr/bin"
  # Each window names its window class after its program.
  [ "$(sed -n 's/^StartupWMClass=//p' "$entry")" = "$program" ] ||
    fail "$(basename "$entry"): StartupWMClass is not $program, the class its window sets"
  grep -q '^Name\[it\]=' "$entry" && grep -q '^Comment\[it\]=' "$entry" ||
    fail "$(basename "$entry") lacks its Italian Name[it] or Comment[it]"
  [ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] ||
    fail "$(basename "$entry") names the icon $icon, which the package lacks"
done
grep -qx 'Exec=tavrion_desktop_app %u' "$root/usr/share/applications/example.tavrion.Scanner.desktop" ||
  fail "the scanner's menu entry does not pass its address (%u)"
echo "desktop-file-validate: ${#entries[@]} entries clean, window classes match"

recommends=$(dpkg-deb -f "$deb" Recommends)
[ "$recommends" = "$secret_service_providers" ] ||
  fail "Recommends: '$recommends', not '$secret_service_providers'"
echo "Recommends: $recommends"

# The documents as installed: every picture they show is where they point.
docs="$root/usr/share/doc/tavrion"
[ -f "$docs/docs/user-guide.md" ] || fail "the user guide is not installed"
for document in "$docs/README.md" "$docs/docs/user-guide.md"; do
  for image in $(grep -oE '!\[[^]]*\]\([^)]+\.png\)' "$document" | sed 's/.*(\(.*\))/\1/'); do
    [ -f "$(dirname "$document")/$image" ] || fail "$(basename "$document") shows $image, which is not installed"
  done
done
echo "user guide and its pictures: installed"

# The benchmark list the developers read names every benchmark there is.
listed=$(sed -n '/<!-- benchmarks: begin -->/,/<!-- benchmarks: end -->/p' docs/development.md |
  grep -oE '`[a-z_]+_bench`' | tr -d '`' | sort)
present=$(find bench -name '*_bench.cpp' -printf '%f\n' | sed 's/\.cpp$//' | sort)
[ "$listed" = "$present" ] ||
  fail "docs/development.md lists benchmarks '$(echo $listed)', bench/ holds '$(echo $present)'"
echo "benchmark list: as in bench/"
for metainfo in "$root"/usr/share/metainfo/*.metainfo.xml; do
  appstreamcli validate --no-net "$metainfo"
done

# Every program carries Debian's hardening: PIE, stack protector, Fortify
# Source, RELRO and immediate binding. Control-flow protection is no part of
# Debian 12's hardening=+all on this architecture, so it is not asked for.
# A program whose every call to a fortifiable function has a size the
# compiler cannot know gets no checked variant, and hardening-check then says
# "only unprotected functions found" although it was built with Fortify
# Source (package.sh holds the build to dpkg-buildflags); such a program must
# still pass every other protection.
for program in "$root"/usr/bin/*; do
  report=$(hardening-check --nocfprotection "$program" || true)
  if hardening-check --nocfprotection --quiet "$program"; then
    continue
  fi
  if echo "$report" | grep -q "Fortify Source functions: no, only unprotected functions found" &&
    hardening-check --nocfprotection --nofortify --quiet "$program"; then
    echo "hardening-check: $(basename "$program") calls no function Fortify Source could check"
    continue
  fi
  fail "$(basename "$program") lacks a protection: $report"
done
echo "hardening-check: every program protected"

for program in "$root"/usr/bin/*; do
  page="$root/usr/share/man/man1/$(basename "$program").1.gz"
  [ -f "$page" ] || fail "no manual page for $(basename "$program")"
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done
echo "manual pages: one for each program, no warnings"

# The installed programs find their resources beside bin/, in share/tavrion.
[ -f "$root/usr/share/tavrion/Tavrion_new.ico" ] || fail "the window icon is missing"

# A private, empty data folder: nothing of the user's is read.
export APPDATA="$work/appdata" HOME="$work/home"
mkdir -p "$APPDATA" "$HOME"

version=$(dpkg-deb -f "$deb" Version)
for program in "$root"/usr/bin/*; do
  name=$(basename "$program")
  answer=$("$program" --version </dev/null)
  [ "$answer" = "$name (Tavrion) ${version%-*}" ] || fail "$name --version: '$answer', package $version"

  # The options of --help and of the manual page's OPTIONS section, one by
  # one: none may be missing from either.
  "$program" --help </dev/null >"$work/help.txt"
  grep -q "^Uso: $name" "$work/help.txt" || fail "$name --help: $(cat "$work/help.txt")"
  options_of() { grep -oE -- '(^|[ ,[|])--?[a-zA-Z][a-zA-Z-]*' | sed 's/^[ ,[|]*//' | sort -u; }
  help_options=$(options_of <"$work/help.txt")
  man_options=$(MANWIDTH=200 man -l "$root/usr/share/man/man1/$name.1.gz" 2>/dev/null |
    sed -n '/^OPTIONS/,/^[A-Z]/p' | grep -E '^ {7}-' | options_of)
  [ "$help_options" = "$man_options" ] ||
    fail "$name: --help gives '$(echo $help_options)', the manual page '$(echo $man_options)'"
done
echo "--version of every program: $version; --help and manual pages: the same options"

# The JSON members the manual page lists, for the sample run to compare.
man -l "$root/usr/share/man/man1/tavrion_scan.1.gz" 2>/dev/null |
  sed -n '/^JSON OUTPUT/,/^[A-Z]/p' | sed -n 's/^ \{7\}\([a-z_]\+\)\( .*\)\?$/\1/p' >"$work/json-members.txt"

"${isolated[@]}" "$root/usr/bin/tavrion_engine" >"$work/engine.json"
python3 - "$work/engine.json" <<'PYTHON' || fail "tavrion_engine printed: $(cat "$work/engine.json")"
import json, sys
result = json.load(open(sys.argv[1], encoding="utf-8"))
assert result["classification"] and 0 <= result["final_score"] <= 100, result
print(f"tavrion_engine: {result['classification']}, risk {result['final_score']}")
PYTHON

"${isolated[@]}" "$0" --scan-inside-namespace "$root" "$work"
echo "The package is good."
