#!/usr/bin/env bash
# Fuzzes the template reader and the engine for a bounded time (default 120 s); not part of CI.
#
# Usage: bash bench/fuzz_templates.sh [SECONDS] [--libfuzzer]
#   default       bench_print_fuzz, the project's own bounded mutator (built in build/ with the usual compiler)
#   --libfuzzer   the libFuzzer target bench/fuzz/fuzz_templates.cpp with clang, ASan and UBSan, in build-fuzz/,
#                 seeded with the ready templates exported by qvkc
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=120
mode=mutator
for arg in "$@"; do
    case "$arg" in
    --libfuzzer) mode=libfuzzer ;;
    *) seconds=$arg ;;
    esac
done
source "$root/scripts/build-env.sh"
export QT_QPA_PLATFORM=offscreen

if [[ $mode == mutator ]]; then
    cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
    cmake --build "$root/build" -j2 --target bench_print_fuzz
    exec "$root/build/bench/bench_print_fuzz" --seconds "$seconds"
fi

build=$root/build-fuzz
corpus=$build/corpus
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DQV_FUZZ=ON -DQV_BUILD_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target fuzz_templates qvkc
mkdir -p "$corpus"
if [[ -z $(ls -A "$corpus") ]]; then
    home=$(mktemp -d)
    "$build/tools/qvkc" --home "$home" init >/dev/null
    i=0
    while IFS=, read -r _kind _order _visible name; do
        name=${name%$'\r'} # the CSV lines end in CR LF
        [[ $name == name ]] && continue
        i=$((i + 1))
        "$build/tools/qvkc" --home "$home" template export "$name" "$corpus/seed$i.fr3" >/dev/null
    done < <("$build/tools/qvkc" --home "$home" template list)
    rm -rf "$home"
fi
# fontconfig's cache, held until exit, is not a leak of ours
export LSAN_OPTIONS=suppressions=$root/bench/fuzz/lsan.supp
"$build/bench/fuzz_templates" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=65536 "$corpus"
