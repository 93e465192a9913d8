#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need; installs only what is missing.
set -euo pipefail

packages=(
  # toolchain and test frameworks
  build-essential g++ clang libclang-rt-14-dev cmake ninja-build pkg-config git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # platform stand-in: windows, sound, input, OpenGL on Mesa, the shader compiler
  libsdl2-dev libepoxy-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
  glslang-dev glslang-tools spirv-tools libspirv-cross-c-shared-dev
  # dialogs and message boxes of the launcher; GTK's theme draws its check marks and arrows from SVG
  # pictures, which GDK reads through the SVG loader (a recommendation that --no-install-recommends drops)
  libgtk-3-dev librsvg2-common
  # media and archives
  zlib1g-dev libminizip-dev libpng-dev libjpeg62-turbo-dev libfreetype-dev libtinyxml-dev
  libogg-dev libvorbis-dev fonts-dejavu-core
  # real windows and input in tests, sound analysis, archives for benchmarks
  xvfb xauth xdotool libxtst-dev sox zip unzip
  # files made by common tools, read back in the loader tests: pictures, Ogg Vorbis, the desktop's sounds
  imagemagick vorbis-tools sound-theme-freedesktop
  # XML that ships with the system, and a conforming XML reader
  iso-codes libxml2-utils
  # COLLADA documents written by a tool of its own, read back in the importer tests; the sources of a
  # locale with a decimal comma, which the importer's tests compile for themselves
  python3-collada locales
  # a USB stick's file systems, FAT and exFAT, made on images and mounted through FUSE in the save's tests
  # (the kernel's own drivers are missing on many machines); fuse3 brings fusermount
  dosfstools fusefat exfatprogs exfat-fuse fuse3
  # a copy-on-write file system (btrfs) made on a loop image, filled, in the save's tests
  btrfs-progs
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: every package is installed"
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
