#!/usr/bin/env bash
# Dropped connections in LAN mode: runs the tests that cut the connection to a private Firebird server on
# loopback in the middle of each kind of operation (list, report, save, audit, un-audit, delete, base
# data, backup) and in the bill entry form (the server killed, one attachment killed, or the database shut
# down by its administrator with gfix), then prints one summary table.
#
#   reliability/drop.sh [build-dir]      (default: build; configured with -DQV_TEST_SEAMS=ON)
#
# Everything runs on 127.0.0.1 on leased ports; each test program stops by itself (CTest's timeout
# bounds it as well). Exit status 0 only when every case passed.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=../scripts/build-env.sh
source "$root/scripts/build-env.sh"
build=${1:-$root/build}
[[ $build = /* ]] || build=$root/$build

targets=(tst_dropped_connection tst_billentry_dropped)
cmake --build "$build" -j"$QV_JOBS" --target "${targets[@]}" >/dev/null

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
printf '%-26s %-56s %s\n' "test" "case" "result"
for t in "${targets[@]}"; do
    exe=$(find "$build/tests" -name "$t" -type f -perm -u+x | head -n1)
    if [[ -z $exe ]]; then
        echo "missing test program $t" >&2
        exit 2
    fi
    log=$out/$t.txt
    # QtTest's plain output: one PASS/FAIL line per case and data row.
    if ! (cd "$(dirname "$exe")" && QT_QPA_PLATFORM=offscreen QV_TEST_MINIMAL_HASH_COST=1 \
        timeout 600 "$exe" -o "$log,txt" >/dev/null 2>&1); then
        status=1
    fi
    grep -E '^(PASS|FAIL!|XFAIL|XPASS|SKIP) ' "$log" | grep -vE '::(initTestCase|cleanupTestCase)\(\)' |
        sed -E 's/^(PASS|FAIL!|XFAIL|XPASS|SKIP) +: +[A-Za-z]+::([A-Za-z_]+)\((.*)\).*/\1\t\2 \3/' |
        while IFS=$'\t' read -r result name; do
            printf '%-26s %-56s %s\n' "$t" "$name" "$result"
        done
    grep -E '^FAIL!|^   Loc:' "$log" >&2 || true
done

cases=$(cat "$out"/*.txt | grep -cE '^(PASS|FAIL!) ' || true)
failed=$(cat "$out"/*.txt | grep -cE '^FAIL! ' || true)
# Faults injected: one cut per data row of the service test, two server stops in the backup case,
# and one in the form.
injected=$(cat "$out"/*.txt | grep -E '^(PASS|FAIL!) ' | grep -cE 'cutDuringOperation\(|backupWhileServerDown|rightsAreNot|workAfterLoss|failedSaveKeeps' || true)
echo
printf '%-30s %s\n' "cases run (incl. set-up)" "$cases"
printf '%-30s %s\n' "connection cuts injected" "$injected"
printf '%-30s %s\n' "findings (failed cases)" "$failed"
exit $status
