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

echo "The build succeeded, but the editor program does not exist yet: there is nothing to run."
if ((${#files[@]} > 0)); then
    echo "Not opened: ${files[*]}"
fi
exit 0
