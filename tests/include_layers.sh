#!/usr/bin/env bash
# Fails when a source file includes a folder above its own. Usage: include_layers.sh <src folder>
#
# The order of the folders, from the bottom up. This is the one place it is written: a file may
# include its own folder and the folders before it, never one after it. Files directly in the
# source folder (main.cpp) are the top and may include anything. A new folder is added here.
LAYERS=(core engine sqlite_extension forms state tagdb signature ui app platform widgets)

set -u
src=${1:?usage: include_layers.sh <src folder>}
declare -A rank
for i in "${!LAYERS[@]}"; do
    rank[${LAYERS[$i]}]=$i
done

status=0
for dir in "$src"/*/; do
    folder=$(basename "$dir")
    if [ -z "${rank[$folder]+set}" ]; then
        echo "$folder/: a folder without a place in the layer order (add it to LAYERS in $0)"
        status=1
    fi
done

while IFS= read -r -d '' file; do
    relative=${file#"$src"/}
    folder=${relative%%/*}
    [ -n "${rank[$folder]+set}" ] || continue
    own=${rank[$folder]}
    line=0
    while IFS= read -r text; do
        line=$((line + 1))
        [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^/\"]+)/ ]] || continue
        target=${BASH_REMATCH[1]}
        # A quoted include whose first part is none of our folders is not ours to judge.
        [ -n "${rank[$target]+set}" ] || continue
        if [ "${rank[$target]}" -gt "$own" ]; then
            echo "$relative:$line: $folder/ includes $target/, a folder above it"
            status=1
        fi
    done <"$file"
done < <(find "$src" -mindepth 2 -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

if [ $status -eq 0 ]; then
    echo "ok: every include under $src points down (${LAYERS[*]})"
fi
exit $status
