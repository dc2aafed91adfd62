#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when
# any is missing. Quiet when everything is there; safe to run again.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev                       # widgets, printing, offscreen platform
  qt6-translations-l10n              # the toolkit's own texts in Swedish
  qt6-l10n-tools                     # lrelease: the toolkit texts that catalog lacks, built in
  libgtest-dev libgmock-dev          # tests
  libbenchmark-dev                   # benchmarks
  libsqlite3-dev                     # the storage benchmark's point of comparison
  libcsv-dev                         # spreadsheet files (CSV) read by import
  nlohmann-json3-dev                 # JSON lines of bolviken-pack batch
  clang-format                       # the formatting check of the test build
  python3                            # the include check of the test build
  clang libclang-rt-14-dev           # libFuzzer and the sanitizers of the fuzz build
  poppler-utils                      # pdftotext, to read printed PDF files in tests
  desktop-file-utils appstream       # the desktop entry's and metainfo's validators
  dpkg-dev                           # dpkg-shlibdeps, for the package's dependencies
  fonts-dejavu-core                  # a font for windows and printing without a desktop
  fonts-liberation2                  # Arial, Times New Roman, Courier New metrics for printing
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing missing packages: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
