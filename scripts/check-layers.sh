#!/usr/bin/env bash
# Checks the layer rules of the sources: which folder may include which. Prints every include that breaks a
# rule, with the rule and its reason, and exits 1; exits 0 when every include keeps the rules.
#
#   src/core      values and utilities without a database: includes nothing of data/, services/, ui/
#   src/data      the Firebird layer: includes nothing of services/ or ui/
#   src/services  the headless library: includes nothing of ui/
#   src/ui        the windows: include nothing of data/ (they get typed records from the services)
#
# Usage: bash scripts/check-layers.sh [repository root]     (run by CTest as the test "layer_rules")
set -euo pipefail

root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
cd "$root"

# Includes that still break a rule, each with the reason it has not moved yet. One line each:
#   <file>|<included path>|<reason>
# An entry that no longer matches an include is reported too, so that the list only shrinks.
allowed=(
    "src/ui/widgets/GridModel.h|data/Row.h|the grid model shows the generic result rows of the query services; it moves to typed records together with the list frame"
    "src/ui/widgets/ListPage.h|data/Row.h|the list page hands grid rows (db::Row) to every base-data list; moves with the grid model"
    "src/ui/basedata/PickerDialog.h|data/Row.h|pickers return the chosen grid row; moves with the grid model"
    "src/ui/basedata/ProductPickerDialog.h|data/Row.h|the product picker returns grid rows; moves with the grid model"
    "src/ui/basedata/LookupEntryDialog.h|data/Row.h|builds grid rows for the lookup list; moves with the grid model"
    "src/ui/bills/BillEntryDialog.h|data/Row.h|products reach the line grid as picker rows; moves with the product picker"
    "src/ui/printing/BarcodeLabelDialog.h|data/Row.h|label rows are the print templates' data rows; moves with the print data source"
    "src/ui/printing/PrintPreviewDialog.h|data/Row.h|the print templates take data rows; moves with the print data source"
    "src/ui/printing/TemplateManagerDialog.h|data/Row.h|the print templates take data rows; moves with the print data source"
)

# rule name @ folder @ forbidden include pattern (extended regex on the quoted path) @ reason
rules=(
    "core includes no layer above it@src/core@^(data|services|ui)/@core holds values and utilities without a database; everything else builds on it, so it depends on nothing of ours"
    "data includes no services or windows@src/data@^(services|ui)/@the Firebird layer serves the services; a call back up ties the schema to business rules and windows"
    "services include no windows@src/services@^ui/@the services are the headless library (qvcore, no Qt Widgets) shared by the windows, qvkc and the account-set service; they report through qv::Error, never through a dialog"
    "windows include no data layer@src/ui@^data/@windows get typed records from the services; SQL, rows and column names stay with the store that owns the table"
)

is_allowed() {
    local file=$1 inc=$2 entry
    for entry in "${allowed[@]}"; do
        IFS='|' read -r a_file a_inc _ <<<"$entry"
        [[ $a_file == "$file" && $a_inc == "$inc" ]] && return 0
    done
    return 1
}

failed=0
seen_allowed=()
for rule in "${rules[@]}"; do
    IFS='@' read -r name folder pattern reason <<<"$rule"
    [[ -d $folder ]] || continue
    broken=()
    # Only the includes that the rule forbids are read line by line (a few), not every include.
    while IFS= read -r hit; do
        [[ -n $hit ]] || continue
        file=${hit%%:*}
        rest=${hit#*:}
        line=${rest%%:*}
        text=${rest#*:}
        [[ $text =~ \"([^\"]+)\" ]] || continue
        inc=${BASH_REMATCH[1]}
        if is_allowed "$file" "$inc"; then
            seen_allowed+=("$file|$inc")
            continue
        fi
        broken+=("  $file:$line includes \"$inc\"")
    done < <(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"${pattern#^}" "$folder" \
        --include='*.h' --include='*.cpp' || true)
    if ((${#broken[@]})); then
        failed=1
        echo "Layer rule broken: $name"
        echo "  Why: $reason"
        printf '%s\n' "${broken[@]}"
        echo
    fi
done

for entry in "${allowed[@]}"; do
    IFS='|' read -r a_file a_inc _ <<<"$entry"
    found=0
    for s in "${seen_allowed[@]+"${seen_allowed[@]}"}"; do
        [[ $s == "$a_file|$a_inc" ]] && found=1 && break
    done
    if ((!found)); then
        failed=1
        echo "Stale exception in scripts/check-layers.sh: $a_file no longer includes \"$a_inc\"; remove the entry."
    fi
done

if ((failed)); then
    exit 1
fi
echo "Layer rules kept (${#allowed[@]} exceptions listed with their reasons in scripts/check-layers.sh)."
