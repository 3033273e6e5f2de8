#!/usr/bin/env bash
# Builds the Debian package of the suite, build/package/tavrion_<version>_<arch>.deb,
# from a build of the programs alone (the package preset: no tests, no
# benchmarks), which needs only the build dependencies. Install it with
#   apt-get install ./build/package/tavrion_*.deb
# and check it with scripts/check-package.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

output=build/package

# The flags that Debian's hardening=+all adds, for one of dpkg-buildflags'
# variables: what it gives with the hardening features on and not off.
hardening_flags() {
  comm -23 \
    <(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1" | tr ' ' '\n' | sort -u) \
    <(DEB_BUILD_MAINT_OPTIONS=hardening=-all dpkg-buildflags --get "$1" | tr ' ' '\n' | sort -u)
}

# The package preset takes the default preset's flags, which must carry every
# one of them (the programs' protections are then proven by check-package.sh).
check_preset_flags() {
  local cache=build/package-build/CMakeCache.txt variable flag value
  for pair in CPPFLAGS:CMAKE_CXX_FLAGS CXXFLAGS:CMAKE_CXX_FLAGS LDFLAGS:CMAKE_EXE_LINKER_FLAGS; do
    variable=${pair#*:}
    value=" $(sed -n "s/^$variable:[A-Z]*=//p" "$cache") "
    for flag in $(hardening_flags "${pair%%:*}"); do
      case "$value" in
        *" $flag "*) ;;
        *) echo "package: the package preset's $variable lacks $flag (dpkg-buildflags, hardening=+all)" >&2
           exit 1 ;;
      esac
    done
  done
}

scripts/install-dependencies.sh --build-only
cmake --preset package
check_preset_flags
cmake --build --preset package
rm -f "$output"/tavrion_*.deb
cpack --config build/package-build/CPackConfig.cmake -B "$output"
ls "$output"/tavrion_*.deb
