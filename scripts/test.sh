#!/usr/bin/env bash
# Installs what is missing, builds Quorvane for debugging with warnings as errors in build/,
# and runs every test. The exit status is ctest's. At the end it prints the ten slowest test programs.
#
# Usage: bash scripts/test.sh [extra ctest arguments, e.g. -R tst_decimal]
set -euo pipefail

# shellcheck source=scripts/build-env.sh
source "$(dirname "${BASH_SOURCE[0]}")/build-env.sh"
bash "$QV_ROOT/scripts/install-deps.sh"

build_dir=$QV_ROOT/build
# The test build: clang (half the compile time of g++ on these sources; run.sh builds with g++, so both
# compilers keep the code clean), the libraries shared, their sources compiled in unity batches, line tables
# only, and the mold linker (README, "Tests").
cmake -S "$QV_ROOT" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_WERROR=ON -DQV_TEST_SEAMS=ON \
    -DQV_FAST_BUILD=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build "$build_dir" -j "$QV_JOBS"

# A run that finds no test is an error, not a pass. The longest tests start first (QV_TEST_COSTS in
# tests/CMakeLists.txt).
log=$build_dir/Testing/last-run.log
mkdir -p "$(dirname "$log")"
set +e
ctest --test-dir "$build_dir" --output-on-failure -j2 --no-tests=error "$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
set -e

echo
echo "The ten slowest test programs:"
sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) \.+.* +([0-9.]+) sec$/\2 \1/p' "$log" | sort -rn | head -10 |
    awk '{ printf "  %8.1f s  %s\n", $1, $2 }'
exit "$status"
