#!/usr/bin/env bash
# Installs what is missing, builds the program (Release, build/release) and runs it on FILE...
set -euo pipefail
# Files named relative to the folder the script was started in; URLs and rooted paths stay.
files=()
for file in "$@"; do
    case "$file" in
        /* | *:*) files+=("$file") ;;
        *) files+=("$PWD/$file") ;;
    esac
done
cd "$(dirname "${BASH_SOURCE[0]}")"
source scripts/setup.sh
qo_install_packages

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQO_BUILD_TESTS=OFF
cmake --build build/release -j"$(nproc)"

# The program's own folder is where it was started from: the files go on its command line as given.
exec build/release/bin/ontoforge -- "${files[@]}"
