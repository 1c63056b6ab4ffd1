#!/usr/bin/env bash
# Installs what is missing, builds everything with the sanitizers (build/test) and runs all tests.
# The exit code is ctest's.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
source scripts/setup.sh
qo_install_packages

jobs="$(nproc)"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQO_SANITIZE=ON
cmake --build build/test -j"$jobs"
exec ctest --test-dir build/test --output-on-failure -j"$jobs"
