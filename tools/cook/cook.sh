#!/usr/bin/env bash
# Builds the game's asset pack into OUT_DIR (the build uses build/assets).
#   tools/cook/cook.sh OUT_DIR
# The npm picture packages and the cook's stamp file live in OUT_DIR.cache
# (override with COOK_CACHE); nothing is written into the repository.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 OUT_DIR" >&2
  exit 2
fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=${1%/}
cache=${COOK_CACHE:-$out.cache}

# Debian's python3 (it has python3-pil); a pyenv or venv python3 on PATH may not.
py=/usr/bin/python3

# Debian packages the cook needs, each with a file that shows it is installed.
need=()
check() { [ -e "$2" ] || need+=("$1"); }
check sox /usr/bin/sox
check libsox-fmt-all /usr/share/doc/libsox-fmt-all
check espeak-ng /usr/bin/espeak-ng
check librsvg2-bin /usr/bin/rsvg-convert
check python3 /usr/bin/python3
check python3-pil /usr/lib/python3/dist-packages/PIL
check tuxpaint-stamps-default /usr/share/tuxpaint/stamps/animals
check qabcs-data /usr/share/qabcs/abcs/en/sounds/words
check gcompris-qt-data /usr/share/gcompris-qt/rcc/explore_farm_animals.rcc
check python3-numpy /usr/lib/python3/dist-packages/numpy
check npm /usr/bin/npm
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "cook: installing ${need[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${need[@]}" >/dev/null 2>&1 || {
      apt-get -o DPkg::Lock::Timeout=600 update -qq && apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${need[@]}"
    }
  else
    echo "cook: missing Debian packages; run as root:" >&2
    echo "apt-get install -y ${need[*]}"
    exit 1
  fi
fi

# npm picture packages, pinned by package-lock.json, installed into the cache.
mkdir -p "$cache/npm"
if ! cmp -s "$here/package-lock.json" "$cache/npm/package-lock.json" \
   || [ ! -d "$cache/npm/node_modules/fluentui-emoji/icons" ] \
   || [ ! -d "$cache/npm/node_modules/@twemoji/svg" ]; then
  cp "$here/package.json" "$here/package-lock.json" "$cache/npm/"
  echo "cook: npm ci into $cache/npm" >&2
  (cd "$cache/npm" && npm ci --no-audit --no-fund --loglevel=error >&2)
fi

# SVOX Pico (libttspico) is in Debian's non-free section, which the system's package sources may
# leave out: a private apt configuration reads the system's own Debian mirrors with that section
# and downloads the packages into the cache, where they are unpacked (nothing is installed, and
# the system's sources stay as they are). Without them espeak-ng speaks those languages too.
fetch_pico() {
  local dir apt pkgs=(libttspico0 libttspico-data)
  dir=$(cd "$cache" && pwd)/pico
  apt=$dir/apt
  [ -f "$dir/root/VERSION" ] && return 0
  rm -rf "$dir" && mkdir -p "$apt/sources" "$apt/lists/partial" "$apt/cache/archives/partial" "$dir/debs"
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && grep -q '^Components:' "$f" || continue
    sed 's/^Components:.*/Components: non-free/' "$f" >"$apt/sources/$(basename "$f")"
  done
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb +[^ ]+ +[^ ]+ ' /etc/apt/sources.list | awk '{print $1, $2, $3, "non-free"}' \
      >"$apt/sources/system.list" || true
  fi
  local opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt/sources"
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o APT::Sandbox::User=root)
  apt-get "${opts[@]}" update -qq >"$dir/apt.log" 2>&1 &&
    (cd "$dir/debs" && apt-get "${opts[@]}" download "${pkgs[@]}" >>"$dir/apt.log" 2>&1) || {
    echo "cook: Pico could not be fetched (see $dir/apt.log); espeak-ng speaks every language" >&2
    return 0
  }
  for f in "$dir"/debs/*.deb; do dpkg-deb -x "$f" "$dir/root"; done
  local lib
  lib=$(find "$dir/root/usr/lib" -name 'libttspico.so.0' | head -n 1)
  [ -n "$lib" ] && ln -sf "${lib#"$dir/root/usr/lib/"}" "$dir/root/usr/lib/libttspico.so.0"
  apt-cache "${opts[@]}" show --no-all-versions libttspico0 2>/dev/null | sed -n 's/^Version: //p' \
    >"$dir/root/VERSION"
}
fetch_pico

exec "$py" "$here/cook.py" --out "$out" --cache "$cache" --pico "$cache/pico/root" \
  --node-modules "$cache/npm/node_modules" --catalogue "$here/../../data/music.json"
