# Shared by scripts/play and scripts/test: Debian packages and the configured build tree.
# shellcheck shell=bash

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"
# Parallel build jobs (ANIMALS_JOBS overrides, e.g. on a machine shared by several builds).
jobs="${ANIMALS_JOBS:-$(nproc)}"
# Wait for another apt/dpkg run to finish instead of failing on its lock.
apt_opts=(-o DPkg::Lock::Timeout=600)

# Debian packages needed to build and run the game and its tests.
packages=(g++ cmake make pkg-config nlohmann-json3-dev libsndfile1-dev libstb-dev libgtest-dev libgmock-dev
  libbenchmark-dev libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev fonts-noto-core)

ensure_packages() {
  local missing=() p
  for p in "${packages[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages. Run this as root, then try again:" >&2
    echo "apt-get install -y ${missing[*]}"
    exit 1
  fi
  echo "Installing ${missing[*]} ..." >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get "${apt_opts[@]}" install -y -q "${missing[@]}" >/dev/null 2>&1 || {
    apt-get "${apt_opts[@]}" update -q >/dev/null && apt-get "${apt_opts[@]}" install -y -q "${missing[@]}" >/dev/null
  }
}

configure_and_build() {
  # Options given are applied to an existing tree too (configuring again is quick).
  if [ ! -f "$build/CMakeCache.txt" ] || [ $# -gt 0 ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  fi
  cmake --build "$build" -j "$jobs" -- --no-print-directory >/dev/null 2>"$build/build-errors.log" || {
    cat "$build/build-errors.log" >&2
    exit 1
  }
}
