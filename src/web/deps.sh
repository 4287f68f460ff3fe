# Builds what Debian does not ship for WebAssembly: SDL2, SDL2_ttf (on FreeType and HarfBuzz) and
# SDL2_image, from Debian's own source packages, with emscripten, as static libraries under a
# prefix, made for size (every phone downloads them before the first frame): optimised for size,
# FreeType with the TrueType modules only (ftmodule.h beside this file), HarfBuzz without what
# the game's shaping never uses (variations, colour, AAT, the deprecated and debugging calls),
# SDL without YUV and run-length encoding. The result is cached by the package versions, the compiler's version and this recipe,
# so it is built once per machine. Sourced by scripts/web; sets `web_deps` to the prefix.
# shellcheck shell=bash

web_source_packages=(libsdl2 libsdl2-ttf libsdl2-image freetype harfbuzz)
# The binary packages whose versions name the sources (their source versions are the same).
web_version_packages=(libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libfreetype-dev libharfbuzz-dev)

web_deps_key() {
  {
    apt-cache show --no-all-versions "${web_version_packages[@]}" 2>/dev/null |
      grep -E '^(Package|Version):'
    emcc --version 2>/dev/null | head -1
    cat "${BASH_SOURCE[0]}" "$(dirname "${BASH_SOURCE[0]}")/ftmodule.h"
  } | sha256sum | cut -c1-16
}

# A private apt configuration that knows the system's repositories as source repositories, so that
# `apt-get source` works without touching the system's own lists.
web_apt_source_config() {
  local dir=$1
  mkdir -p "$dir/sources" "$dir/lists/partial" "$dir/cache/archives/partial"
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    grep -q 'deb.debian.org\|debian' "$f" || continue
    sed 's/^Types:.*/Types: deb-src/' "$f" >"$dir/sources/$(basename "$f")"
  done
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"$dir/sources/system.list" || true
  fi
  apt_src_opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$dir/sources"
    -o "Dir::State::Lists=$dir/lists" -o "Dir::Cache=$dir/cache")
}

web_build_deps() {
  local cache=$1 jobs=$2
  local key
  key=$(web_deps_key)
  web_deps="$cache/$key"
  [ -f "$web_deps/.complete" ] && return 0

  echo "Building SDL2, SDL2_ttf, SDL2_image, FreeType and HarfBuzz for the web (once) ..." >&2
  local work="$cache/work-$key"
  rm -rf "$work" "$web_deps"
  mkdir -p "$work/src"
  web_apt_source_config "$work/apt"
  apt-get "${apt_src_opts[@]}" update -q >"$work/apt.log" 2>&1 || {
    cat "$work/apt.log" >&2
    return 1
  }
  (cd "$work/src" && apt-get "${apt_src_opts[@]}" source -q --download-only \
    "${web_source_packages[@]}" >>"$work/apt.log" 2>&1) || {
    cat "$work/apt.log" >&2
    return 1
  }
  local dsc
  for dsc in "$work"/src/*.dsc; do
    (cd "$work/src" && dpkg-source --no-check -x "$dsc" >>"$work/apt.log" 2>&1) || {
      echo "error: cannot unpack $dsc" >&2
      return 1
    }
  done
  local p=$web_deps
  src_of() { find "$work/src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -1; }
  build_one() {
    local name=$1 dir=$2
    shift 2
    echo "  $name" >&2
    emcmake cmake -S "$dir" -B "$work/build-$name" -G "Unix Makefiles" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="-Oz -DNDEBUG" \
      -DCMAKE_CXX_FLAGS_RELEASE="-Oz -DNDEBUG" -DCMAKE_INSTALL_PREFIX="$p" -DCMAKE_PREFIX_PATH="$p" \
      -DCMAKE_FIND_ROOT_PATH="$p" -DBUILD_SHARED_LIBS=OFF "$@" >"$work/$name.log" 2>&1 &&
      cmake --build "$work/build-$name" -j "$jobs" >>"$work/$name.log" 2>&1 &&
      cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1 || {
      tail -40 "$work/$name.log" >&2
      echo "error: building $name for the web failed (log: $work/$name.log)" >&2
      return 1
    }
  }
  export NODE_PATH=/usr/share/nodejs
  cp "$(dirname "${BASH_SOURCE[0]}")/ftmodule.h" "$(src_of freetype)/include/freetype/config/ftmodule.h"
  build_one freetype "$(src_of freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON || return 1
  local ft=(-DFREETYPE_LIBRARY="$p/lib/libfreetype.a" -DFREETYPE_INCLUDE_DIRS="$p/include/freetype2")
  build_one harfbuzz "$(src_of harfbuzz)" -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF \
    -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF \
    -DHB_BUILD_TESTS=OFF -DCMAKE_CXX_FLAGS="-DHB_LEAN -DHB_MINI -DHB_OPTIMIZE_SIZE" "${ft[@]}" || return 1
  build_one sdl2 "$(src_of libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF -DSDL_SENSOR=OFF -DSDL_HAPTIC=OFF -DSDL_JOYSTICK=OFF \
    -DSDL_HIDAPI=OFF -DSDL_POWER=OFF -DSDL_FILESYSTEM=ON -DSDL_CPUINFO=ON \
    -DCMAKE_C_FLAGS="-DSDL_HAVE_YUV=0 -DSDL_HAVE_RLE=0 -DSDL_HAVE_BLIT_N_RGB565=0" || return 1
  build_one sdl2_ttf "$(src_of libsdl2-ttf)" -DBUILD_SHARED_LIBS=OFF -DSDL2TTF_SAMPLES=OFF \
    -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2_DIR="$p/lib/cmake/SDL2" "${ft[@]}" \
    -Dharfbuzz_DIR="$p/lib/cmake/harfbuzz" || return 1
  build_one sdl2_image "$(src_of libsdl2-image)" -DBUILD_SHARED_LIBS=OFF -DSDL2IMAGE_SAMPLES=OFF \
    -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
    -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF \
    -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF \
    -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF \
    -DSDL2IMAGE_PNG=ON -DSDL2_DIR="$p/lib/cmake/SDL2" || return 1
  touch "$web_deps/.complete"
  rm -rf "$work"
  # Builds of other versions or recipes are kept (some MB each): trees of other branches on the
  # same machine may still use them.
}
