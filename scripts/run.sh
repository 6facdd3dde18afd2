#!/usr/bin/env bash
# Installs what is missing, builds, and starts VeskRecall.
# With no argument it runs on the simulated rack; pass --real for attached units.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK_BUILD_TESTS=OFF
cmake --build build --target VeskRecall
APP=build/app/VeskRecall_artefacts/RelWithDebInfo/VeskRecall
if [[ "${1:-}" == "--real" ]]; then
    shift
    exec "$APP" "$@"
fi
exec "$APP" --simulate "$@"
