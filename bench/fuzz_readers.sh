#!/usr/bin/env bash
# Fuzzes both workbook readers (.xlsx through libzip and QXmlStreamReader, .xls through freexl) with
# libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer, for a bounded time. Not part of CI.
#
#   bench/fuzz_readers.sh [SECONDS]     (default 300)
#
# Builds bench/fuzz/fuzz_workbook with clang 14 into build-fuzz/, seeds the corpus with the .xls fixtures
# and template workbooks of the repository plus a few .xlsx files written by the tests' own writer, and
# runs with a 10 s limit per input (a hang is reported as a timeout) and 2 GB of memory. Findings go to
# build-fuzz/findings/; the exit status is libFuzzer's (0: nothing found).
#
# It runs in libFuzzer's fork mode and carries on after a finding, so that one known fault of a library does
# not end the run: every finding is kept in build-fuzz/findings/ and listed at the end; read them all.
# Found so far (kept as fixtures of tst_workbookreader, refused without a crash in the program's build):
# libfreexl 1.0.6 reads past a stack buffer when it converts a damaged UTF-16 string in freexl_open.
#
# Leak checking is off: libfreexl 1.0.6 itself loses a few bytes on some damaged files (found by this
# script; the leaked blocks are allocated and lost inside the library). Set FUZZ_LEAKS=1 to check again.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
SECONDS_TO_RUN=${1:-300}
OUT=$ROOT/build-fuzz
mkdir -p "$OUT/corpus" "$OUT/findings"

CXX=${CXX_FUZZ:-clang++-14}
QT_FLAGS=$(pkg-config --cflags Qt6Core)
QT_LIBS=$(pkg-config --libs Qt6Core)
SOURCES=(
    "$ROOT/bench/fuzz/fuzz_workbook.cpp"
    "$ROOT/src/services/import/SheetTable.cpp"
    "$ROOT/src/services/import/WorkbookReader.cpp"
    "$ROOT/src/services/import/XlsxReader.cpp"
    "$ROOT/src/services/import/XlsReader.cpp"
    "$ROOT/src/services/import/BiffScanner.cpp"
)
if [[ ! -x $OUT/fuzz_workbook || -n $(find "${SOURCES[@]}" -newer "$OUT/fuzz_workbook" 2>/dev/null) ]]; then
    echo "fuzz_readers.sh: building $OUT/fuzz_workbook"
    # shellcheck disable=SC2086
    "$CXX" -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
        -DQT_NO_KEYWORDS -I"$ROOT/src" $QT_FLAGS "${SOURCES[@]}" -o "$OUT/fuzz_workbook" \
        $QT_LIBS $(pkg-config --libs libzip freexl)
fi

cp -n "$ROOT"/tests/services/import/fixtures/*.xls "$OUT/corpus/" 2>/dev/null || true
cp -n "$ROOT"/src/ui/import/templates/*.xls "$OUT/corpus/" 2>/dev/null || true
for f in "$ROOT"/bench/fuzz/seeds/*; do
    [[ -f $f ]] && cp -n "$f" "$OUT/corpus/"
done

cd "$OUT"
set +e
./fuzz_workbook corpus -max_total_time="$SECONDS_TO_RUN" -timeout=10 -rss_limit_mb=2048 \
    -detect_leaks="${FUZZ_LEAKS:-0}" -fork=1 -ignore_crashes=1 \
    -max_len=262144 -artifact_prefix=findings/ -print_final_stats=1
status=$?
echo "fuzz_readers.sh: findings in $OUT/findings:"
ls -1 findings/ || true
exit $status
