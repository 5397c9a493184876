#!/usr/bin/env bash
# Installs the Debian packages that Cantorel needs to build, run and test,
# where they are missing. Run as root (or through sudo).
set -euo pipefail

packages=(
  # build
  cmake g++ make pkg-config clang-format libwxgtk3.2-dev libgtk-3-dev libgtest-dev libutf8proc-dev
  # the songbook to PDF
  texlive-latex-base texlive-latex-recommended texlive-latex-extra texlive-music
  # scalable (Type 1) fonts in the T1 and TS1 encodings at every size the book
  # uses (guillemets, euro, "_ ^ ~" in 12 pt lyrics); cm-super-minimal alone
  # holds 10 pt only, and pdflatex then makes bitmap fonts for the rest
  cm-super
  # books of Latin, Cyrillic and Greek letters only are built with pdflatex:
  # the T2A and LGR encodings, their Type 1 fonts and hyphenation
  texlive-lang-cyrillic texlive-lang-greek
  # books in other scripts (Cyrillic, Greek, Hebrew, Arabic, Armenian, Georgian,
  # Devanagari, Thai, Chinese, Japanese, Korean) are built with lualatex and
  # the Noto fonts, chained as fallbacks
  texlive-luatex fonts-noto-core fonts-noto-cjk
  # web import
  wget
  # the window: Open PDF (xdg-open), the preview's page image (pdftoppm, in
  # poppler-utils below), the proxy password in the desktop's keyring
  xdg-utils libsecret-tools
  # ChordPro: the exported files are checked with a second reader
  chordii
  # tests: a display for the window and its fonts, PDF text, fuzzing
  xvfb xauth fonts-dejavu-core poppler-utils clang libclang-rt-14-dev
  # tests: a window manager, so that windows get the keyboard focus as on a desktop
  openbox
  # benchmarks: GNU time for peak memory
  time
  # install and package: the desktop entry and metadata checks, man pages,
  # the Debian package (its library dependencies)
  desktop-file-utils appstream libxml2-utils man-db groff-base dpkg-dev file
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
