# shellcheck shell=bash
# Sourced by run.sh and test.sh: the environment every build and run of Quorvane shares.
# Sets QV_ROOT (the clone's root) and exports the compiler cache and Firebird settings.

QV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# One compiler cache outside the clone, so that a fresh clone (as in CI) reuses the objects of the last
# build. Paths under the clone are hashed relative to it and the working folder is left out of the hash,
# so the same source compiles to a cache hit wherever the clone lives.
export CCACHE_DIR=${CCACHE_DIR:-/var/cache/quorvane-ccache}
if ! mkdir -p "$CCACHE_DIR" 2>/dev/null || [[ ! -w $CCACHE_DIR ]]; then
    # Not root and the shared folder is not ours: keep a per-user cache instead.
    CCACHE_DIR=${XDG_CACHE_HOME:-$HOME/.cache}/quorvane-ccache
    mkdir -p "$CCACHE_DIR"
fi
export CCACHE_BASEDIR=$QV_ROOT
export CCACHE_NOHASHDIR=true
# The builds use precompiled headers (included with -include), which ccache caches only with these.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime

# The embedded engine keeps its lock files in /tmp/firebird, which the Firebird packages leave to
# root and the firebird group. Anyone else gets a lock folder of their own.
if ((EUID != 0)) && [[ -z ${FIREBIRD_LOCK:-} ]]; then
    export FIREBIRD_LOCK=${XDG_RUNTIME_DIR:-/tmp}/quorvane-firebird-$EUID
    mkdir -p "$FIREBIRD_LOCK"
    chmod 700 "$FIREBIRD_LOCK"
fi

# Builds use at most this many jobs (two cores are the norm here).
QV_JOBS=${QV_JOBS:-2}
