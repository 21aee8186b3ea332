#!/usr/bin/env bash
# Fuzzes every reader of files and lines that come from outside the program with libFuzzer, under
# AddressSanitizer and UndefinedBehaviorSanitizer, for a bounded time per target; not part of CI.
#
#   reliability/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]      (default 180 s, every target)
#
# Targets (reliability/fuzz/ and bench/fuzz/):
#   fuzz_stocktake    stocktaking device files (StocktakeFile)
#   fuzz_sysset       SysSet.ini (Settings, IniFile: read, change one key, save, read again)
#   fuzz_billjson     the bill files of "qvkc bill add" (BillJson over a small account set)
#   fuzz_backup       ".fbz" backups (BackupArchive)
#   fuzz_accountline  the account-set service's request lines (RequestLines, AccountServiceHandler)
#   fuzz_workbook     .xlsx and .xls workbooks (WorkbookReader)
#   fuzz_templates    ".fr3" print templates (ReportFile and the report engine)
#
# Everything is built with clang 14 in build-fuzz-san/ (see below for what is instrumented); each target starts from the seeds of reliability/fuzz/seeds/<target>/ (and, for the workbooks and
# templates, the repository's fixtures and the ready templates exported by qvkc) and keeps its corpus in
# build-fuzz-san/corpus/<target>/. A crash, a sanitizer report, a hang (10 s per input) or 2 GB of memory is
# a finding, kept in build-fuzz-san/findings/<target>/; the target then stops. Leak checking is off for the
# workbooks (libfreexl 1.0.6 loses a few bytes on some damaged files) and for the bill files (the embedded
# Firebird engine keeps caches to the end of the process). At the end one table lists target, inputs run,
# seconds and findings; the exit status is 1 when anything was found.
set -uo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
SECONDS_PER_TARGET=${1:-180}
shift || true
ALL_TARGETS=(fuzz_stocktake fuzz_sysset fuzz_billjson fuzz_backup fuzz_accountline fuzz_workbook fuzz_templates)
TARGETS=("$@")
[[ $# -eq 0 ]] && TARGETS=("${ALL_TARGETS[@]}")
OUT=$ROOT/build-fuzz-san

# shellcheck source=../scripts/build-env.sh
source "$ROOT/scripts/build-env.sh"
export QT_QPA_PLATFORM=offscreen

# clang 14 and its runtime libraries (libFuzzer and the sanitizers): only this script needs them.
need=()
command -v clang++-14 >/dev/null || need+=(clang-14)
[[ -n $(compgen -G "/usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a") ]] || need+=(libclang-rt-14-dev)
if ((${#need[@]})); then
    echo "fuzz.sh: installing ${need[*]}"
    sudo_cmd=()
    ((EUID != 0)) && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${need[@]}" || exit 2
fi

# Each target is linked from the reader's own sources, compiled here with clang under the sanitizers, and the
# ordinary build's libraries (build/src/libqvcore.a, libqvprint.a) for what the reader calls beyond them
# (the database layer, the report engine): the code that parses outside bytes is instrumented, and the
# archive's copies of those files are never linked because their objects come first.
declare -A SOURCES=(
    [fuzz_stocktake]="reliability/fuzz/fuzz_stocktake.cpp src/services/bills/StocktakeFile.cpp src/core/Decimal.cpp"
    [fuzz_sysset]="reliability/fuzz/fuzz_sysset.cpp src/services/session/IniFile.cpp src/services/session/Settings.cpp"
    [fuzz_billjson]="reliability/fuzz/fuzz_billjson.cpp src/services/bills/BillJson.cpp src/core/Decimal.cpp"
    [fuzz_backup]="reliability/fuzz/fuzz_backup.cpp src/services/admin/BackupArchive.cpp"
    [fuzz_accountline]="reliability/fuzz/fuzz_accountline.cpp src/services/accountsets/RequestLines.cpp
        src/services/accountsets/AccountServiceHandler.cpp src/services/accountsets/LocalAccountSets.cpp"
    [fuzz_workbook]="bench/fuzz/fuzz_workbook.cpp src/services/import/SheetTable.cpp
        src/services/import/WorkbookReader.cpp src/services/import/XlsxReader.cpp src/services/import/XlsReader.cpp
        src/services/import/BiffScanner.cpp"
    [fuzz_templates]="bench/fuzz/fuzz_templates.cpp src/services/printing/ReportFile.cpp
        src/services/printing/ReportDocument.cpp src/services/printing/ReportExpression.cpp
        src/services/printing/ReportValue.cpp"
)
{ [[ -f $ROOT/build/CMakeCache.txt ]] || cmake -S "$ROOT" -B "$ROOT/build" -G Ninja >/dev/null; } &&
    cmake --build "$ROOT/build" -j"${QV_JOBS:-2}" --target qvcore qvprint qvkc >/dev/null || exit 2
mkdir -p "$OUT/obj"
SAN=(-g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
# shellcheck disable=SC2207
QT_CFLAGS=($(pkg-config --cflags Qt6Core Qt6Gui Qt6Network))
# shellcheck disable=SC2207
LIBS=($(pkg-config --libs Qt6Gui Qt6Network Qt6Core libzip freexl libsodium xlsxwriter zlib) -lfbclient -lzint)
for t in "${TARGETS[@]}"; do
    [[ -n ${SOURCES[$t]:-} ]] || { echo "fuzz.sh: no such target: $t" >&2; exit 2; }
    objs=()
    for src in ${SOURCES[$t]}; do
        obj=$OUT/obj/$(echo "$src" | tr '/' '_').o
        if [[ ! -f $obj || $ROOT/$src -nt $obj ]]; then
            clang++-14 -std=c++20 -fPIC "${SAN[@]}" -DQT_NO_KEYWORDS -DQV_VERSION_STRING='"fuzz"' -I"$ROOT/src" \
                "${QT_CFLAGS[@]}" -c "$ROOT/$src" -o "$obj" || exit 2
        fi
        objs+=("$obj")
    done
    echo "fuzz.sh: linking $t"
    # The test build (scripts/test.sh) makes shared libraries: the instrumented objects still come first.
    qvlibs=()
    for l in qvprint qvcore; do
        if [[ -f $ROOT/build/src/lib$l.a ]]; then
            qvlibs+=("$ROOT/build/src/lib$l.a")
        else
            qvlibs+=("$ROOT/build/src/lib$l.so" "-Wl,-rpath,$ROOT/build/src")
        fi
    done
    clang++-14 "${SAN[@]}" "${objs[@]}" "${qvlibs[@]}" "${LIBS[@]}" -o "$OUT/$t" || exit 2
done
QVKC=$ROOT/build/tools/qvkc

seed() { # target: fills corpus/<target> from the committed seeds and the repository's fixtures
    local t=$1 corpus=$OUT/corpus/$1
    mkdir -p "$corpus"
    [[ -d $ROOT/reliability/fuzz/seeds/$t ]] && cp -n "$ROOT/reliability/fuzz/seeds/$t"/* "$corpus/" 2>/dev/null
    case $t in
    fuzz_workbook)
        cp -n "$ROOT"/tests/services/import/fixtures/*.xls "$ROOT"/src/ui/import/templates/*.xls \
            "$ROOT"/bench/fuzz/seeds/* "$corpus/" 2>/dev/null
        ;;
    fuzz_templates)
        if [[ -z $(ls -A "$corpus") ]]; then
            local home i=0
            home=$(mktemp -d)
            "$QVKC" --home "$home" init >/dev/null
            while IFS=, read -r _kind _order _visible name; do
                name=${name%$'\r'}
                [[ $name == name ]] && continue
                i=$((i + 1))
                "$QVKC" --home "$home" template export "$name" "$corpus/seed$i.fr3" >/dev/null
            done < <("$QVKC" --home "$home" template list)
            rm -rf "$home"
        fi
        # templates in the code pages of older tools, a broken one and one with objects outside the bands
        cp -n "$ROOT"/tests/services/printing/fixtures/*.fr3 "$corpus/" 2>/dev/null
        ;;
    esac
    return 0
}

# Leaks of system libraries that keep caches to the end of the process (fontconfig under the report engine)
# are not findings; every other leak is.
export LSAN_OPTIONS=suppressions=$ROOT/reliability/fuzz/lsan.supp
declare -A RUNS SECS FOUND
touch "$OUT/started"
status=0
for t in "${TARGETS[@]}"; do
    seed "$t"
    findings=$OUT/findings/$t
    mkdir -p "$findings"
    leaks=1
    [[ $t == fuzz_workbook || $t == fuzz_billjson ]] && leaks=0
    maxlen=65536
    [[ $t == fuzz_workbook ]] && maxlen=262144
    [[ $t == fuzz_accountline || $t == fuzz_stocktake || $t == fuzz_sysset ]] && maxlen=16384
    bin=$OUT/$t
    # libfreexl 1.0.6 itself reads outside a stack buffer on some damaged .xls files (see
    # bench/fuzz_readers.sh): the workbook target runs in fork mode and carries on after a finding, so that
    # this known fault of the library does not end its run; every finding is still kept and counted.
    mode=()
    [[ $t == fuzz_workbook ]] && mode=(-fork=1 -ignore_crashes=1)
    log=$OUT/$t.log
    echo "fuzz.sh: $t for ${SECONDS_PER_TARGET}s (log: $log)"
    before=$(find "$findings" -type f | wc -l)
    start=$(date +%s)
    # The outer timeout only guards against a fuzzer that does not stop by itself.
    (cd "$OUT" && timeout $((SECONDS_PER_TARGET + 300)) "$bin" "$OUT/corpus/$t" \
        -max_total_time="$SECONDS_PER_TARGET" -timeout=10 -rss_limit_mb=2048 -max_len=$maxlen \
        -detect_leaks=$leaks -artifact_prefix="$findings/" -print_final_stats=1 "${mode[@]}") >"$log" 2>&1 ||
        true
    SECS[$t]=$(($(date +%s) - start))
    RUNS[$t]=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
    [[ -z ${RUNS[$t]} ]] && RUNS[$t]=$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#')
    FOUND[$t]=$(($(find "$findings" -type f | wc -l) - before))
    ((FOUND[$t] > 0)) && status=1
done

printf '\n%-18s %12s %8s %9s\n' target runs seconds findings
for t in "${TARGETS[@]}"; do
    printf '%-18s %12s %8s %9s\n' "$t" "${RUNS[$t]:-0}" "${SECS[$t]}" "${FOUND[$t]}"
done
if ((status)); then
    echo
    echo "Findings (reproduce: the target's program in build-fuzz-san with the file as its argument):"
    find "$OUT/findings" -type f -newer "$OUT/started" | sort
fi
exit $status
