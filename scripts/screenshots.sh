#!/usr/bin/env bash
# Redraws the README's pictures under Xvfb (needs ImageMagick's import): the
# screen tour (tests/gui_editor_tour) photographs the main view on the
# default simulated rack, every editor stopped and mid-recall at both window
# sizes and the two unit dialogs; the recall road test gives the 3190 editor
# mid-recall; the rack window test gives the simulated rack's window on its
# 3190 tab. Run after a build (scripts/run.sh or scripts/test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
out=docs/screenshots
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$out"
cmake --build build --target test_gui_editor_tour test_gui_editor3190 test_gui_rack

# the tests give the program a scratch HOME of their own
VESK_SCREENSHOT_DIR="$scratch" xvfb-run -a -s "-screen 0 2560x1440x24" \
    build/tests/test_gui_editor_tour --gtest_filter='ScreenTour.*'
VESK_SCREENSHOT_DIR="$scratch" xvfb-run -a -s "-screen 0 2560x1440x24" \
    build/tests/test_gui_editor3190 --gtest_filter='RecallRoad.*'
VESK_SCREENSHOT_DIR="$scratch" xvfb-run -a -s "-screen 0 2560x1440x24" \
    build/tests/test_gui_rack --gtest_filter='SimulatedRackWindowTabs.*'

cp "$scratch/main-view.png" "$out/main-view.png"
cp "$scratch/editor3190-large-running.png" "$out/editor-3190-mid-recall.png"
cp "$scratch/simulated-rack.png" "$out/simulated-rack.png"

for unit in 3190 6420 6430 6440 6460; do
    for size in small large; do
        cp "$scratch/editor-$unit-$size-running.png" "$out/"
    done
done

cp "$scratch/editor-6440-small-reset.png" "$out/"

for dialog in audio-router direct-outputs; do
    for size in small large; do
        cp "$scratch/dialog-$dialog-$size.png" "$out/"
    done
done

echo "pictures written to $out"
