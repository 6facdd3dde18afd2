#!/usr/bin/env bash
# Redraws the README's pictures under Xvfb: the main view on the simulated
# rack, and the 3190 editor mid-recall as the recall road test leaves it.
# Run after a build (scripts/run.sh or scripts/test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
out=docs/screenshots
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$out"
cmake --build build --target VeskRecall test_gui_editor3190
program=$(find build/app -type f -name VeskRecall -perm -u+x | head -n 1)

# A private home keeps the user's settings and last store out of the picture.
xvfb-run -a -s "-screen 0 2560x1440x24" bash -c '
    HOME="$1" "$2" --simulate & pid=$!
    sleep 8    # the start-up scan of the whole rack
    import -window VeskRecall "$3/main-view.png"
    kill "$pid"' _ "$scratch" "$program" "$out"

VESK_SCREENSHOT_DIR="$scratch" xvfb-run -a -s "-screen 0 2560x1440x24" \
    build/tests/test_gui_editor3190 --gtest_filter='RecallRoad.*'
cp "$scratch/editor3190-large-running.png" "$out/editor-3190-mid-recall.png"
echo "pictures written to $out"
