#!/usr/bin/env bash
# The include checker on small planted trees: each case writes one file into a tree that passes,
# and says whether the checker must pass or fail on it.
set -u
checker="$(dirname "$0")/include_layers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A tree with includes that are all allowed: down, inside a folder, a bare name, system headers.
base_tree() {
    rm -rf "$work/src"
    mkdir -p "$work/src"/{core,engine,forms,state,tagdb,signature,ui,app,platform,widgets}
    printf '#pragma once\n#include <QString>\n' >"$work/src/core/error.h"
    printf '#include "core/error.h"\n#include "engine_internal.h"\n' >"$work/src/engine/engine.cpp"
    printf '#include "core/error.h"\n#include "state/appcontext.h"\n' >"$work/src/tagdb/editor.cpp"
    printf '#include "tagdb/editor.h"\n#include "signature/rotation.h"\n' >"$work/src/signature/timer.cpp"
    printf '#include "app/wiring.h"\n#include "state/appcontext.h"\n' >"$work/src/platform/program.cpp"
    printf '#include "ui/mainhandlers.h"\n' >"$work/src/widgets/mainwindow.cpp"
    printf '#include "widgets/module.h"\n#include "platform/program.h"\n' >"$work/src/main.cpp"
}

# name | expected (pass/fail) | file to write | its content | text the report must hold
cases=(
    "the tree as it is|pass|||"
    "tagdb includes app|fail|tagdb/dbmenu.h|#include \"app/wiring.h\"|tagdb/dbmenu.h:1: tagdb/ includes app/"
    "tagdb includes signature, one step up|fail|tagdb/sortdb.cpp|#include \"core/error.h\"\n#include \"signature/csig.h\"|tagdb/sortdb.cpp:2:"
    "state includes a subsystem|fail|state/appcontext.h|#include \"tagdb/editor.h\"|state/ includes tagdb/"
    "core includes engine|fail|core/ports.h|#include \"engine/engine.h\"|core/ includes engine/"
    "blanks inside the directive|fail|ui/statuslogic.cpp|  #  include \"app/wiring.h\"|ui/statuslogic.cpp:1:"
    "platform includes widgets|fail|platform/gate.cpp|#include \"widgets/module.h\"|platform/ includes widgets/"
    "a folder with no place in the order|fail|extra/thing.cpp|#include \"core/error.h\"|extra/: a folder without a place"
    "signature includes tagdb|pass|signature/changetag.cpp|#include \"tagdb/editor.h\"|"
    "widgets includes everything below|pass|widgets/binders.cpp|#include \"platform/gate.h\"\n#include \"app/wiring.h\"|"
    "a quoted include that is not ours|pass|ui/x.cpp|#include \"QtCore/qglobal.h\"|"
    "a commented-out upward include|pass|engine/y.cpp|// #include \"app/wiring.h\"|"
)

status=0
for entry in "${cases[@]}"; do
    IFS='|' read -r name expected file content needle <<<"$entry"
    base_tree
    if [ -n "$file" ]; then
        mkdir -p "$(dirname "$work/src/$file")"
        printf '%b\n' "$content" >"$work/src/$file"
    fi
    output=$(bash "$checker" "$work/src" 2>&1)
    result=$([ $? -eq 0 ] && echo pass || echo fail)
    if [ "$result" != "$expected" ]; then
        echo "FAIL: $name: the checker said $result, expected $expected"
        echo "$output"
        status=1
    elif [ -n "$needle" ] && [[ $output != *"$needle"* ]]; then
        echo "FAIL: $name: the report does not say \"$needle\":"
        echo "$output"
        status=1
    else
        echo "ok: $name"
    fi
done
exit $status
