#!/usr/bin/env bash
# Installs what is missing, builds Quorvane (Release) in build-release/ and starts it.
#
# Usage: bash scripts/run.sh [PROGRAM_FOLDER [program arguments...]]
#   PROGRAM_FOLDER  where the program keeps SysSet.ini, data/ and the rest;
#                   default: ~/.local/share/Quorvane
set -euo pipefail

# shellcheck source=scripts/build-env.sh
source "$(dirname "${BASH_SOURCE[0]}")/build-env.sh"
bash "$QV_ROOT/scripts/install-deps.sh"

build_dir=$QV_ROOT/build-release
cmake -S "$QV_ROOT" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TEST_SEAMS=OFF
cmake --build "$build_dir" -j "$QV_JOBS" --target quorvane

home_dir=${1:-$HOME/.local/share/Quorvane}
shift $(($# > 0 ? 1 : 0))
mkdir -p "$home_dir"

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} && -z ${QT_QPA_PLATFORM:-} ]]; then
    echo "run.sh: no display found; without a desktop, start it as: xvfb-run -a bash scripts/run.sh" >&2
fi
program=$build_dir/src/quorvane
if [[ ! -x $program ]]; then
    program=$(find "$build_dir" -maxdepth 4 -type f -name quorvane -perm -u+x -print -quit)
fi
if [[ -z $program ]]; then
    echo "run.sh: the build left no quorvane program in $build_dir" >&2
    exit 1
fi
echo "run.sh: starting $program --home $home_dir"
exec "$program" --home "$home_dir" "$@"
