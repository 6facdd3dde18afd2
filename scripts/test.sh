#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
# the main build under Xvfb, then the units library under ThreadSanitizer
# and under AddressSanitizer + UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
JOBS=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$JOBS"
xvfb-run -a -s "-screen 0 2560x1440x24" \
    ctest --test-dir build --output-on-failure -j "$JOBS"

for san in thread address; do
    dir=build-$san
    flags="-fsanitize=$san -fno-omit-frame-pointer"
    [[ $san == address ]] && flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVESK_UNITS_ONLY=ON \
        -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags"
    cmake --build "$dir" -j "$JOBS"
    TSAN_OPTIONS="halt_on_error=1" ASAN_OPTIONS="detect_leaks=1" \
        ctest --test-dir "$dir" --output-on-failure -j "$JOBS"
done
echo "all tests passed"
