#!/usr/bin/env bash
# The killed-process run: qv_crash repeats one operation (save, audit, un-audit, spreadsheet import,
# data clearing, local restore, local backup) and is killed with SIGKILL at a random moment; the account
# set is then opened by a fresh process that checks every journalled operation is in its state before or
# after, never in between, that the stock still equals the audited bills, that no bill lost its lines,
# and that every backup file is whole. Embedded (a local account set) and on a private Firebird server on
# loopback (restore and local backup exist only in local mode).
#
#   reliability/kill.sh [BUILD_DIR]    (KILLS_EMBEDDED=70 KILLS_SERVER=40 SEED=1 by default)
#
# Builds nothing: build qv_crash and qv_stress first. Prints one summary table; exit 0 when every check
# passed. The work folder is removed unless KEEP=1.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=../scripts/build-env.sh
source "$root/scripts/build-env.sh"
build=${1:-$root/build}
crash=$build/reliability/kill/qv_crash
stress=$build/reliability/load/qv_stress
kills_embedded=${KILLS_EMBEDDED:-70}
kills_server=${KILLS_SERVER:-40}
RANDOM=${SEED:-1}
for b in "$crash" "$stress"; do
    [[ -x $b ]] || { echo "missing $b: build qv_crash and qv_stress first" >&2; exit 2; }
done

work=$(mktemp -d /tmp/qv-kill.XXXXXX)
serve_pid=
cleanup() {
    if [[ -n $serve_pid ]] && kill -0 "$serve_pid" 2>/dev/null; then
        kill -TERM "$serve_pid"
        wait "$serve_pid" || true
    fi
    [[ ${KEEP:-0} == 1 ]] && echo "work folder kept: $work" || rm -rf "$work"
}
trap cleanup EXIT

declare -A kills inflight fails
failures=()

begins() {
    if [[ -f $1 ]]; then grep -c '^begin ' "$1" || true; else echo 0; fi
}

# One kill: start the worker, let it begin at least one operation, wait a random 0–400 ms, SIGKILL it,
# check.
one_kill() {
    local target=$1 op=$2
    shift 2
    local journal=$work/$target-$op.journal
    local before
    before=$(begins "$journal")
    "$crash" work --op "$op" --journal "$journal" "$@" >"$work/worker.out" 2>&1 &
    local pid=$!
    for _ in $(seq 600); do
        (($(begins "$journal") > before)) && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    sleep "0.$(printf '%03d' $((RANDOM % 400)))"
    local key="$target $op"
    kills[$key]=$((${kills[$key]:-0} + 1))
    if ! kill -9 "$pid" 2>/dev/null; then
        wait "$pid" || true
        fails[$key]=$((${fails[$key]:-0} + 1))
        failures+=("$key: the worker ended by itself: $(tail -n 3 "$work/worker.out" | tr '\n' ' ')")
        return
    fi
    wait "$pid" 2>/dev/null || true
    local out
    if out=$("$crash" check --op "$op" --journal "$journal" "$@" 2>&1); then
        :
    else
        fails[$key]=$((${fails[$key]:-0} + 1))
        failures+=("$key: $out")
    fi
    [[ $out == *"inflight=yes"* ]] && inflight[$key]=$((${inflight[$key]:-0} + 1))
    return 0
}

started=$(date +%s)
# Embedded.
emb=(--home "$work/embedded")
"$crash" init "${emb[@]}"
ops_embedded=(save audit unaudit import clear restore backup)
for ((i = 0; i < kills_embedded; i++)); do
    one_kill embedded "${ops_embedded[$((i % ${#ops_embedded[@]}))]}" "${emb[@]}"
done

# On the server.
if ((kills_server > 0)); then
    "$stress" serve --home "$work/server" --info "$work/server.info" >"$work/serve.out" 2>&1 &
    serve_pid=$!
    for _ in $(seq 600); do
        [[ -s $work/server.info ]] && break
        sleep 0.1
    done
    read -r fbport svcport _ <"$work/server.info"
    srv=(--home "$work/server" --server "127.0.0.1/$fbport" --service-port "$svcport")
    "$crash" init "${srv[@]}"
    ops_server=(save audit unaudit import clear)
    for ((i = 0; i < kills_server; i++)); do
        one_kill server "${ops_server[$((i % ${#ops_server[@]}))]}" "${srv[@]}"
    done
fi

printf '%-10s %-9s %6s %10s %9s\n' target operation kills "in flight" failures
total=0 total_in=0 total_fail=0
for key in $(printf '%s\n' "${!kills[@]}" | tr ' ' ':' | sort); do
    k=${key/:/ }
    printf '%-10s %-9s %6d %10d %9d\n' ${k} "${kills[$k]}" "${inflight[$k]:-0}" "${fails[$k]:-0}"
    total=$((total + ${kills[$k]}))
    total_in=$((total_in + ${inflight[$k]:-0}))
    total_fail=$((total_fail + ${fails[$k]:-0}))
done
printf '%-20s %6d %10d %9d\n' total "$total" "$total_in" "$total_fail"
echo "(in flight: the journal's last line was the begin of an operation when the kill came; $(($(date +%s) - started)) s)"
for f in "${failures[@]}"; do
    echo "FAILURE $f"
done
((total_fail == 0))
