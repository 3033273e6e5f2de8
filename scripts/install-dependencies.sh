#!/usr/bin/env bash
# Installs the Debian 12 packages that the suite, its tests, its checks and its
# screenshot scripts need, and nothing when all of them are present already.
#
#   scripts/install-dependencies.sh [--build-only]
#
# With --build-only, only what building the programs and their Debian package
# takes (scripts/package.sh): no test, check or screenshot tool.
set -euo pipefail

build_packages=(
  # build
  cmake ninja-build g++ pkg-config
  # libraries of the suite
  qt6-base-dev qt6-base-dev-tools qtkeychain-qt6-dev libsecret-1-0
  libcurl4-openssl-dev libssl-dev libidn2-dev libicu-dev nlohmann-json3-dev
  zlib1g-dev libpsl-dev publicsuffix libgumbo-dev
  libgmime-3.0-dev
  # CPack's Debian generator: dpkg-shlibdeps, and file to find the binaries
  dpkg-dev file
)

other_packages=(
  git
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev openssl
  dbus gnome-keyring
  # the scale-out recipe's test shards a URL list with GNU parallel
  parallel
  # a real window on a virtual display, and its screenshots
  xvfb xauth xdotool imagemagick
  fonts-noto-color-emoji
  # clang and libFuzzer, for scripts/fuzz.sh: the suite itself builds with g++
  clang-14 libclang-rt-14-dev
  # the Debian package's checks (scripts/check-package.sh)
  fakeroot lintian desktop-file-utils appstream man-db devscripts python3
  iproute2
  # the Windows compile check (scripts/check-windows-compile.sh)
  g++-mingw-w64-x86-64 libz-mingw-w64-dev
  # the style check (scripts/check-style.sh)
  clang-format-14 clang-tidy-14
)

packages=("${build_packages[@]}")
if [ "${1:-}" != "--build-only" ]; then
  packages+=("${other_packages[@]}")
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "Run this script as root (or install them with apt-get) and try again." >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
apt-get update -q
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
