#!/usr/bin/env bash
# Fuzzes the template reader and the engine for a bounded time (default 120 s) with libFuzzer, starting
# from the ready templates. Not part of CI. Needs clang (apt-get install clang).
#
# Usage: bash bench/fuzz_templates.sh [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-120}
build=$root/build-fuzz
corpus=$build/corpus
source "$root/scripts/build-env.sh"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DQV_FUZZ=ON -DQV_BUILD_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target fuzz_templates qvkc
mkdir -p "$corpus"
if [[ -z $(ls -A "$corpus") ]]; then
    # seeds: the ready templates, exported from a fresh account set
    home=$(mktemp -d)
    "$build/tools/qvkc" --home "$home" init >/dev/null
    i=0
    while IFS=, read -r _kind _order _visible name; do
        [[ $name == name ]] && continue
        i=$((i + 1))
        "$build/tools/qvkc" --home "$home" template export "$name" "$corpus/seed$i.fr3" >/dev/null
    done < <("$build/tools/qvkc" --home "$home" template list)
    rm -rf "$home"
fi
QT_QPA_PLATFORM=offscreen "$build/bench/fuzz_templates" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -max_len=65536 "$corpus"
