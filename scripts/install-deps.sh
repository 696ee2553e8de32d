#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Idempotent: when everything is present it does nothing (no apt-get update).
set -euo pipefail

PACKAGES=(
  # toolchain and test framework
  build-essential cmake pkg-config ccache googletest libgtest-dev libgmock-dev
  # Qt 5, Qwt, keychain
  qtbase5-dev qtbase5-dev-tools libqt5opengl5-dev libqt5svg5-dev libqwt-qt5-dev qt5keychain-dev
  # file formats and compression
  libtinyxml-dev libzip-dev zlib1g-dev libbz2-dev libjpeg-dev
  # cipher of the protected setting
  libssl-dev
  # fonts
  libfreetype-dev libfontconfig-dev fonts-liberation2 fonts-dejavu-core
  # OpenGL: Mesa software rendering, GLU, EGL (Mesa's surfaceless platform for
  # off-screen contexts), GLX
  libgl-dev libglu1-mesa-dev libegl-dev libegl1-mesa-dev libegl-mesa0 libgl1-mesa-dri libglx-mesa0 libx11-dev
  # headless display for live-view tests
  xvfb xauth
  # tools the tests use to check our files
  unzip 7zip libxml2-utils python3
  # independent readers of the image files we write: Pillow (BMP, PPM, SGI,
  # TIFF, GIF), tiffinfo (the TIFF directory), Ghostscript (renders EPS)
  python3-pil libtiff-tools ghostscript
  # independent readers of the AVI and JPEG files we write: ffprobe and
  # ffmpeg, djpeg and cjpeg
  ffmpeg libjpeg-turbo-progs
  # VTK's Python module, which bench/compare_vtk.py times beside our benches
  python3-vtk9
  # the cloud upload tests' stand-in service: a test CA made by openssl
  openssl
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
else
  SUDO=
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
