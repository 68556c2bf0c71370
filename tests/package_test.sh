#!/usr/bin/env bash
# The Debian package made from this build (cpack -G DEB), taken apart as dpkg would: its metadata and
# file list, then the extracted tree used as installed: the program, its windows and the SQLite
# extension found beside it, the manual page and the systemd units.
#   package_test.sh BUILD_DIR VERSION
set -u
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "$*"; status=1; }

arch=$(dpkg --print-architecture)
deb=$work/out/pemlyn_${version}_${arch}.deb
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" 2>&1 || [ ! -f "$deb" ]; then
    echo "cpack made no $(basename "$deb"):"; cat "$work/cpack.log"; ls "$work/out"; exit 1
fi

# The metadata: our name and version, and dependencies that dpkg-shlibdeps found.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = pemlyn ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), the project says $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
depends=$(field Depends)
for library in libc6 libqt6core6 libqt6widgets6 libqt6svg6 libsqlite3-0 libicu72 libmdb3; do
    grep -qE "(^|, )$library( \(|,|$)" <<<"$depends" || fail "Depends lacks $library: $depends"
done
dpkg-deb -I "$deb" | grep -q '^ Description: ' || fail "no Description in dpkg-deb -I"

# The file list, exactly: nothing missing, nothing of the build (tests, headers) in it.
expected="./usr/bin/pemlyn -> ../lib/pemlyn/pemlyn
./usr/lib/pemlyn/pemlyn
./usr/lib/pemlyn/pemlyn-widgets.so
./usr/lib/pemlyn/pemlyn_sqlite.so
./usr/lib/systemd/user/pemlyn-unload.service
./usr/lib/systemd/user/pemlyn-unload.timer
./usr/share/applications/pemlyn.desktop
./usr/share/bash-completion/completions/pemlyn
./usr/share/doc/pemlyn/changelog.gz
./usr/share/doc/pemlyn/copyright
./usr/share/icons/hicolor/scalable/apps/pemlyn.svg
./usr/share/man/man1/pemlyn.1.gz
./usr/share/metainfo/org.example.pemlyn.Pemlyn.metainfo.xml"
listing=$(dpkg-deb -c "$deb")
files=$(awk '$1 !~ /^d/ { $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' <<<"$listing" | sort)
[ "$files" = "$expected" ] || { fail "the package holds:"; diff <(echo "$expected") <(echo "$files"); }
awk '$2 != "root/root" { print "not owned by root: " $0; bad = 1 } END { exit bad }' <<<"$listing" || status=1
grep -qE '^-rwxr-xr-x .* \./usr/lib/pemlyn/pemlyn$' <<<"$listing" || fail "the program is not executable"

root=$work/root
dpkg-deb -x "$deb" "$root" || { echo "dpkg-deb -x failed"; exit 1; }
program=$root/usr/bin/pemlyn

# The extracted program, through the command's link, with its library from the extracted folder.
out=$("$program" --version 2>&1) || fail "--version failed"
[ "$out" = "pemlyn $version" ] || fail "--version said: $out"
# The logic is inside the program; every library it and its windows need is a system one.
for file in pemlyn pemlyn-widgets.so; do
    ! ldd "$root/usr/lib/pemlyn/$file" | grep -qE "not found|libpemlyn" ||
        fail "$file needs: $(ldd "$root/usr/lib/pemlyn/$file")"
done

# Windowless --print on a fresh home, in cron's empty environment: nothing chosen yet says so and
# prints nothing; with a signature file chosen it prints the file as it is.
home=$work/home
mkdir -p "$home"
fresh() { env -i HOME="$home" PATH=/usr/bin:/bin "$program" "$@"; }
out=$(fresh --print 2> "$work/err"); code=$?
[ $code -eq 1 ] || fail "--print with nothing chosen ended with $code"
[ -z "$out" ] || fail "--print with nothing chosen printed: $out"
grep -q "No signature file is chosen yet" "$work/err" || fail "--print with nothing chosen said: $(cat "$work/err")"
printf 'Ostrel\nA tagline ending in blanks  \n' > "$work/signature"
fresh --set signature="$work/signature" 2> "$work/err" || fail "--set signature failed: $(cat "$work/err")"
fresh --print > "$work/printed" 2> "$work/err" || fail "--print failed: $(cat "$work/err")"
cmp -s "$work/printed" "$work/signature" || fail "--print printed: $(cat "$work/printed")"
[ -s "$work/err" ] && fail "--print wrote to standard error: $(cat "$work/err")"

# Its windows, loaded from beside the extracted program: a first start paints the main window.
if ! env -u DISPLAY -u WAYLAND_DISPLAY PEMLYN_HOME="$work/gui/data" XDG_CONFIG_HOME="$work/gui/config" \
        XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=offscreen PEMLYN_QUIT_AFTER_FIRST_PAINT=1 \
        timeout 30 "$program" 2> "$work/err"; then
    fail "the extracted program did not show its window: $(cat "$work/err")"
fi

# The SQLite extension, stripped as packaged, still loads and collates.
if command -v sqlite3 > /dev/null; then
    out=$(sqlite3 :memory: ".load $root/usr/lib/pemlyn/pemlyn_sqlite" \
        "SELECT group_concat(t, ' ') FROM (SELECT column1 AS t FROM (VALUES ('b'), ('A'), ('a')) ORDER BY t COLLATE PemlynText);" 2>&1)
    [ "$out" = "A a b" ] || [ "$out" = "a A b" ] || fail "the packaged extension said: $out"
else
    echo "SKIPPED: the SQLite extension (no sqlite3)"
fi

# The manual page as man renders it, with the project's version.
page=$root/usr/share/man/man1/pemlyn.1.gz
rendered=$(MANWIDTH=80 man --warnings -l "$page" 2> "$work/err") || fail "man -l failed"
[ -s "$work/err" ] && fail "man -l warns: $(cat "$work/err")"
grep -q 'EXIT STATUS' <<<"$rendered" || fail "man -l rendered no EXIT STATUS section"
grep -q "Pemlyn $version" <<<"$rendered" || fail "the manual page does not carry version $version"

# The units: a daily, persistent timer for a service that runs the packaged command.
units=$root/usr/lib/systemd/user
grep -qx 'ExecStart=/usr/bin/pemlyn unload' "$units/pemlyn-unload.service" || fail "the service runs something else"
grep -qx 'Type=oneshot' "$units/pemlyn-unload.service" || fail "the service is not a oneshot"
for line in OnCalendar=daily Persistent=true WantedBy=timers.target; do
    grep -qx "$line" "$units/pemlyn-unload.timer" || fail "the timer lacks $line"
done
if command -v systemd-analyze > /dev/null; then
    # Checked with the command where the extracted tree has it; any remark is a failure.
    mkdir -p "$work/units" "$work/run"
    sed "s|^ExecStart=/usr/bin/pemlyn |ExecStart=$program |" "$units/pemlyn-unload.service" > "$work/units/pemlyn-unload.service"
    cp "$units/pemlyn-unload.timer" "$work/units/"
    out=$(cd "$work" && MANPATH=$root/usr/share/man XDG_RUNTIME_DIR=$work/run \
        systemd-analyze --user verify "$work/units/pemlyn-unload.service" "$work/units/pemlyn-unload.timer" 2>&1) ||
        fail "systemd-analyze verify failed"
    [ -z "$out" ] && echo "systemd-analyze verify: the units are sound" || fail "systemd-analyze verify: $out"
else
    echo "SKIPPED: systemd-analyze verify (systemd-analyze is not installed)"
fi

# The menu entry and the AppStream description, where their checkers are installed.
if command -v appstreamcli > /dev/null; then
    appstreamcli validate --no-net --explain "$root/usr/share/metainfo/org.example.pemlyn.Pemlyn.metainfo.xml" \
        > "$work/appstream" 2>&1 || fail "appstreamcli validate: $(cat "$work/appstream")"
    grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/org.example.pemlyn.Pemlyn.metainfo.xml" ||
        fail "the AppStream release is not $version"
else
    echo "SKIPPED: appstreamcli validate (appstream is not installed)"
fi
if command -v desktop-file-validate > /dev/null; then
    out=$(desktop-file-validate "$root/usr/share/applications/pemlyn.desktop" 2>&1) || fail "desktop-file-validate: $out"
fi

# lintian: no errors.
if command -v lintian > /dev/null; then
    lintian --tag-display-limit 0 "$deb" > "$work/lintian" 2>&1
    grep -q '^E: ' "$work/lintian" && fail "lintian reports errors: $(cat "$work/lintian")"
    sed -n 's/^[WI]: /lintian: &/p' "$work/lintian"
else
    echo "SKIPPED: lintian (not installed)"
fi

[ $status -eq 0 ] && echo "pemlyn_${version}_${arch}.deb: built, listed and used from $root"
exit $status
