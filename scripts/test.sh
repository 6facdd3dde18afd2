#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
# the main build under Xvfb, an install into a scratch folder and the
# benchmarks, then the whole suite again (GUI suites included, under Xvfb)
# under ThreadSanitizer and under AddressSanitizer + UndefinedBehaviorSanitizer,
# then every parser of outside input under libFuzzer for a bounded time
# (FUZZ_SECONDS each; the XML store reader, which anyone's file reaches,
# FUZZ_STORE_SECONDS). Each configuration is built once.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
JOBS=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK_BUILD_BENCHMARKS=ON -DVESK_BUILD_TESTS=ON
cmake --build build -j "$JOBS"
# With nothing changed a build does nothing: what it generates depends only
# on its inputs.
again=$(cmake --build build -j "$JOBS" 2>&1)
grep -q "^ninja: no work to do" <<<"$again" || { echo "a build with nothing changed did work:"; echo "$again"; exit 1; }
# The test programs share one X server, each connecting for a moment: one
# that reset whenever its last client left would cut off a program that
# connected during the reset (it dies of SIGPIPE), so it never resets.
XVFB=(xvfb-run -a -s "-screen 0 2560x1440x24 -noreset")
"${XVFB[@]}" ctest --test-dir build --output-on-failure -j "$JOBS"

# An install writes only under its prefix. It runs as an ordinary user where
# that user can read the build (as root in CI: as nobody), into a scratch
# prefix given only at install time, and every file it lists must lie under
# that prefix; then a package-style install (DESTDIR, --prefix /usr).
check_manifest() {   # prefix [DESTDIR] (the list leaves DESTDIR out)
    local outside f
    outside=$(grep -v -e "^$1/" build/install_manifest.txt || true)
    [[ -s build/install_manifest.txt && -z $outside ]] || { echo "the install wrote outside $1:"; echo "$outside"; exit 1; }
    while read -r f; do
        [[ -e ${2:-}$f ]] || { echo "the install lists $f but did not write ${2:-}$f"; exit 1; }
    done <build/install_manifest.txt
}
check_layout() {   # root
    for f in bin/VeskRecall share/VeskRecall/README.txt share/applications/veskrecall.desktop \
             share/pixmaps/veskrecall.png lib/udev/rules.d/70-veskrecall.rules; do
        [[ -e $1/$f ]] || { echo "the install lacks $f"; exit 1; }
    done
    desktop-file-validate "$1/share/applications/veskrecall.desktop"
}
prefix=$(mktemp -d)
as_user=()
if [[ $(id -u) -eq 0 ]] && command -v setpriv >/dev/null \
   && setpriv --reuid=nobody --regid=nogroup --clear-groups test -r build/cmake_install.cmake; then
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    chown nobody:nogroup "$prefix"
    # cmake writes its list of installed files into the build folder
    : >build/install_manifest.txt
    chown nobody:nogroup build/install_manifest.txt
fi
"${as_user[@]}" env HOME="$prefix" cmake --install build --prefix "$prefix/usr/local" >/dev/null
check_manifest "$prefix/usr/local"
check_layout "$prefix/usr/local"
rm -rf "$prefix"
root=$(mktemp -d)
DESTDIR="$root" cmake --install build --prefix /usr >/dev/null
check_manifest /usr "$root"
check_layout "$root/usr"
rm -rf "$root"
echo "install layout checked (as $(${as_user[@]} id -un), and with DESTDIR)"

# The benchmarks fail only when the work they time did not happen; a slow
# figure (a busy machine) is reported in its label and a closing line. The
# README's figures come from scripts/bench.sh (a Release build).
xvfb-run -a -s "-screen 0 2560x1440x24" build/bench/vesk_bench

# The sanitizer builds: optimised a little and with line tables only, which
# keeps them fast. The thread build has NDEBUG as in the main build; the
# address build is a Debug one, so that jassert and the leak detector are
# live there and a test that fires one fails (tests/Assertions.h). Races
# inside libraries we cannot change are listed, with their reasons, in
# tests/sanitizers/.
supp=$PWD/tests/sanitizers
for san in thread address; do
    dir=build-$san
    flags="-fsanitize=thread -fno-omit-frame-pointer"
    type=(-DCMAKE_BUILD_TYPE=RelWithDebInfo
          -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG")
    if [[ $san == address ]]; then
        flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
        type=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1")
    fi
    cmake -S . -B "$dir" -G Ninja "${type[@]}" \
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags"
    cmake --build "$dir" -j "$JOBS"
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$supp/thread.supp" \
    ASAN_OPTIONS="detect_leaks=1 strict_string_checks=1" \
    UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1" \
        "${XVFB[@]}" ctest --test-dir "$dir" --output-on-failure -j "$JOBS"
done
# The fuzz targets start from the committed seed corpus and write what they
# find into a scratch corpus, so the tree stays as it was.
dir=build-fuzz
flags="-O1 -g -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVESK_UNITS_ONLY=ON -DVESK_BUILD_TESTS=OFF \
    -DVESK_BUILD_FUZZERS=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags"
cmake --build "$dir" -j "$JOBS"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
declare -A fuzzers=()
for target in "$dir"/tests/fuzz/fuzz_*; do
    [[ -f $target && -x $target ]] || continue
    name=${target##*/fuzz_}
    mkdir -p "$scratch/$name"
    seconds=${FUZZ_SECONDS:-10}
    [[ $name == xml_store ]] && seconds=${FUZZ_STORE_SECONDS:-60}
    "$target" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$scratch/$name-" "$scratch/$name" "tests/fuzz/corpus/$name" \
        >"$scratch/$name.log" 2>&1 &
    fuzzers[$!]=$name
done
failed=0
for pid in "${!fuzzers[@]}"; do
    name=${fuzzers[$pid]}
    if wait "$pid"; then
        echo "fuzz $name: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$scratch/$name.log" | cut -d' ' -f2) runs, nothing found"
    else
        echo "fuzz $name found a failure:"; tail -n 40 "$scratch/$name.log"; failed=1
    fi
done
((failed == 0))
echo "all tests passed"
