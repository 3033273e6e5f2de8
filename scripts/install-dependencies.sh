#!/usr/bin/env bash
# Installs the Debian 12 packages that the suite, its tests and its screenshot
# scripts need, and nothing when all of them are present already. With the
# argument "fuzz" it also installs what scripts/fuzz.sh needs.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config git
  # libraries of the suite
  qt6-base-dev qt6-base-dev-tools qtkeychain-qt6-dev libsecret-1-0
  libcurl4-openssl-dev libssl-dev libidn-dev libicu-dev nlohmann-json3-dev
  zlib1g-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev openssl
  dbus gnome-keyring
  # a real window on a virtual display, and its screenshots
  xvfb xauth xdotool imagemagick
  fonts-noto-color-emoji
)
# clang and libFuzzer, for scripts/fuzz.sh only: the suite builds with g++.
fuzz_packages=(clang-14 libclang-rt-14-dev)
if [ "${1:-}" = "fuzz" ]; then
  packages+=("${fuzz_packages[@]}")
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
