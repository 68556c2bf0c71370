#!/usr/bin/env bash
# Fails when the program or a logic binary depends on the window system's libraries, or on libmdb,
# which only the Jet import loads, when it runs.
set -u
status=0
for binary in "$@"; do
    if [ ! -e "$binary" ]; then
        echo "missing: $binary"
        status=1
        continue
    fi
    found=$(ldd "$binary" | grep -E 'libQt6(Gui|Widgets|Svg)' || true)
    mdb=$(ldd "$binary" | grep -E 'libmdb' || true)
    if [ -n "$found" ]; then
        echo "$binary loads the window system:"
        echo "$found"
        status=1
    elif [ -n "$mdb" ]; then
        echo "$binary loads libmdb on every start:"
        echo "$mdb"
        status=1
    else
        echo "ok: $(basename "$binary")"
    fi
done
exit $status
