#!/usr/bin/env bash
# Installs every Debian package the project builds, runs and tests with.
# Idempotent: packages already present are left as they are.
set -euo pipefail

packages=(
  # toolchain
  build-essential g++ clang libclang-rt-14-dev cmake ninja-build clang-format git
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # engine dependencies
  zlib1g-dev libminizip-dev libsdl2-dev libstb-dev
  # audio engine: Ogg Vorbis decoding (libvorbisfile) and, for the sample sounds, encoding (libvorbisenc)
  libvorbis-dev libogg-dev
  # comparators used only by the benchmarks
  libtheora-dev libturbojpeg0-dev
  # the sample clips' titles
  fonts-dejavu-core
  # the bitmap fonts re-fontbake bakes: FreeType, and the Japanese face beside DejaVu Sans
  libfreetype-dev fonts-vlgothic
  # the local online service's database
  libsqlite3-dev
  libexpat1-dev libpugixml-dev libconcurrentqueue-dev libboost-dev
  # the cut-out meshes' quality triangulation (header-only; brings GMP, MPFR and Boost)
  libcgal-dev
  libchipmunk-dev libbox2d-dev libbullet-dev
  # the mixer benchmark's comparator (OpenAL Soft's loopback device); optional at configure time
  libopenal-dev
  # headless display for window and rendering tests
  xvfb xauth
  # the playthrough types the title's first key through the X server (scripts/playthrough.sh)
  xdotool
  # the structure checks (scripts/check-include-cycles.sh, scripts/check-class-names.sh)
  python3 binutils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "==> All ${#packages[@]} packages are installed."
  exit 0
fi

echo "==> Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q || { echo "error: apt-get update failed" >&2; exit 1; }
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}" \
  || { echo "error: apt-get install failed for: ${missing[*]}" >&2; exit 1; }
echo "==> Packages installed."
