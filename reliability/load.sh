#!/usr/bin/env bash
# The load run: a private Firebird server on loopback with the account-set service, CLIENTS client
# processes of BILLS bills each (save, edit, audit, un-audit, delete over shared products and warehouses)
# and a ninth process running every report and BACKUPS server backups meanwhile; then the check of the
# account set against every client's log and the summary table.
#
#   reliability/load.sh [BUILD_DIR]        (CLIENTS=8 BILLS=500 BACKUPS=2 by default)
#
# Builds nothing: build qv_stress first (cmake --build build --target qv_stress). Exit 0 when the check
# found nothing. Everything runs on 127.0.0.1 and stops by itself; the work folder is removed unless
# KEEP=1.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=../scripts/build-env.sh
source "$root/scripts/build-env.sh"
build=${1:-$root/build}
stress=$build/reliability/load/qv_stress
clients=${CLIENTS:-8}
bills=${BILLS:-500}
backups=${BACKUPS:-2}
[[ -x $stress ]] || { echo "missing $stress: build the qv_stress target first" >&2; exit 2; }

work=$(mktemp -d /tmp/qv-load.XXXXXX)
serve_pid=
cleanup() {
    if [[ -n $serve_pid ]] && kill -0 "$serve_pid" 2>/dev/null; then
        kill -TERM "$serve_pid"
        wait "$serve_pid" || true
    fi
    [[ ${KEEP:-0} == 1 ]] && echo "work folder kept: $work" || rm -rf "$work"
}
trap cleanup EXIT

"$stress" serve --home "$work/home" --info "$work/server.info" >"$work/serve.out" 2>&1 &
serve_pid=$!
for _ in $(seq 600); do
    [[ -s $work/server.info ]] && break
    kill -0 "$serve_pid" 2>/dev/null || { cat "$work/serve.out" >&2; exit 1; }
    sleep 0.1
done
[[ -s $work/server.info ]] || { echo "the server did not start" >&2; exit 1; }
read -r fbport svcport _ <"$work/server.info"
conn=(--home "$work/home" --server "127.0.0.1/$fbport" --service-port "$svcport")
echo "server on 127.0.0.1/$fbport, account-set service on $svcport; $clients clients x $bills bills"

logs=()
pids=()
started=$(date +%s)
for i in $(seq "$clients"); do
    logs+=("$work/client$i.log")
    timeout 7200 "$stress" client "${conn[@]}" --id "$i" --bills "$bills" --seed "$((1000 + i))" \
        --log "$work/client$i.log" >"$work/client$i.out" 2>&1 &
    pids+=($!)
done
logs+=("$work/reports.log")
timeout 7200 "$stress" reports "${conn[@]}" --log "$work/reports.log" --until "$work/clients.done" \
    --backups "$backups" >"$work/reports.out" 2>&1 &
reports_pid=$!

failed=0
for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then
        echo "client $((i + 1)) ended with a failure:" >&2
        cat "$work/client$((i + 1)).out" >&2
        failed=1
    fi
done
touch "$work/clients.done"
if ! wait "$reports_pid"; then
    echo "the reports client ended with a failure:" >&2
    cat "$work/reports.out" >&2
    failed=1
fi
echo "clients finished after $(($(date +%s) - started)) s"

status=0
"$stress" check "${conn[@]}" --logs "${logs[*]}" || status=1
((failed == 0)) || status=1
exit "$status"
