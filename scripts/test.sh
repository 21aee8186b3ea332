#!/usr/bin/env bash
# Installs what is missing, builds Quorvane for debugging with warnings as errors in build/,
# and runs every test. The exit status is ctest's.
#
# Usage: bash scripts/test.sh [extra ctest arguments, e.g. -R tst_decimal]
set -euo pipefail

# shellcheck source=scripts/build-env.sh
source "$(dirname "${BASH_SOURCE[0]}")/build-env.sh"
bash "$QV_ROOT/scripts/install-deps.sh"

build_dir=$QV_ROOT/build
cmake -S "$QV_ROOT" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_WERROR=ON -DQV_TEST_SEAMS=ON
cmake --build "$build_dir" -j "$QV_JOBS"

# A run that finds no test is an error, not a pass.
exec ctest --test-dir "$build_dir" --output-on-failure -j2 --no-tests=error "$@"
