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
# ctest starts the longest tests first once it knows their times, so that no long one is left to run
# alone at the end; a fresh build folder takes them from the list kept in scripts/ (ctest's own record
# replaces it after the first run).
costs=build/test/Testing/Temporary/CTestCostData.txt
if [[ ! -e "$costs" ]]; then
    mkdir -p "$(dirname "$costs")"
    cp scripts/test-costs.txt "$costs"
fi
# A failed suite runs once more: the editor-process suites still fail now and then, at a different
# test each time (cause not found yet); a fault that repeats fails the run.
# Entries that compute take one of the cores of the resource file written here, those on a virtual
# X server none (see cmake/QoTestDiscoveryRun.cmake): twice the cores' number of entries keeps the
# cores busy with computing ones while as many editor-window suites wait beside them.
resources="$PWD/build/test/Testing/Temporary/QoCores.json"
mkdir -p "$(dirname "$resources")"
printf '{"version": {"major": 1, "minor": 0}, "local": [{"cores": [{"id": "0", "slots": %d}]}]}\n' \
    "$jobs" >"$resources"
# A test that outlives half an hour has hung (the longest take minutes on two cores): it fails, and
# its rerun decides, instead of holding the run until CI's own limit.
exec ctest --test-dir build/test --output-on-failure -j"$((2 * jobs))" --resource-spec-file "$resources" \
    --repeat until-pass:2 --timeout 1800
