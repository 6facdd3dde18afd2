#!/usr/bin/env bash
# Installs what is missing, builds, and starts VeskRecall.
# With no argument it runs on the simulated rack; pass --real for attached units.
# The build folder is the one scripts/test.sh uses, configured as it does; a
# configured folder is not configured again (the build itself re-runs cmake
# when a CMakeLists.txt changed), so a second start with nothing changed
# builds nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
if [[ ! -f build/build.ninja ]]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK_BUILD_BENCHMARKS=ON
fi
cmake --build build --target VeskRecall
APP=build/app/VeskRecall_artefacts/RelWithDebInfo/VeskRecall
if [[ "${1:-}" == "--real" ]]; then
    shift
    exec "$APP" "$@"
fi
exec "$APP" --simulate "$@"
