#!/usr/bin/env bash
# Fails when a folder of the program includes a folder it may not. The
# folders stand on floors, the ground first; a folder may include only the
# folders listed after its name. tests/, bench/ and tools/ stand outside and
# may include any folder.
#
#   layout_check.sh ROOT       checks the source tree at ROOT
#   layout_check.sh --itself   shows that a planted upward include is caught
set -euo pipefail

declare -A may_include=(
    [resources]=""
    [kit]=""
    [input]="kit"
    [speech]="kit"
    [progress]="kit"
    [drill]="kit input speech progress"
    [wordform]="kit resources input speech progress drill"
    [rewrite]="kit resources input speech progress drill wordform"
    [app]="kit resources input speech progress drill wordform rewrite"
)
outside="tests bench tools docs scripts build"

check() {
    local root=$1 faults=0 folder file line included
    for folder in "$root"/*/; do
        folder=$(basename "$folder")
        [[ " $outside " == *" $folder "* || $folder == build* ]] && continue
        if ! compgen -G "$root/$folder/*.[ch]*" >/dev/null; then
            continue
        fi
        if [[ ! -v may_include[$folder] ]]; then
            echo "$folder/: a folder of sources that stands on no floor; add it to $0"
            faults=$((faults + 1))
            continue
        fi
        for file in "$root/$folder"/*.cpp "$root/$folder"/*.h "$root/$folder"/*.h.in; do
            [[ -e $file ]] || continue
            while IFS= read -r line; do
                included=${line#*\"}
                included=${included%%/*}
                [[ $included == "$folder" || -z ${may_include[$included]+known} ]] && continue
                if [[ " ${may_include[$folder]} " != *" $included "* ]]; then
                    echo "${file#"$root"/}: includes $included/, which $folder/ may not (it may include: ${may_include[$folder]:-nothing of the program})"
                    faults=$((faults + 1))
                fi
            done < <(grep -E '^\s*#\s*include\s+"[a-z]+/' "$file" || true)
        done
    done
    return $((faults > 0))
}

if [[ ${1:-} == --itself ]]; then
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    mkdir -p "$scratch/kit" "$scratch/app" "$scratch/wordform"
    printf '#include "kit/twips.h"\n' >"$scratch/app/shell.cpp"
    printf '#include "kit/twips.h"\n' >"$scratch/wordform/drill.cpp"
    check "$scratch" || { echo "a tree without upward includes was refused"; exit 1; }
    printf '#include "app/program.h"\n' >>"$scratch/wordform/drill.cpp"
    if check "$scratch" >/dev/null; then
        echo "an include of app/ from wordform/ went unnoticed"
        exit 1
    fi
    mkdir -p "$scratch/newfolder" && printf '\n' >"$scratch/newfolder/x.h"
    sed -i '/app/d' "$scratch/wordform/drill.cpp"
    if check "$scratch" >/dev/null; then
        echo "a folder on no floor went unnoticed"
        exit 1
    fi
    echo "upward includes and folders on no floor are caught"
    exit 0
fi

check "${1:?the source tree to check}"
