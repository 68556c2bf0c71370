#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses what was installed: the command, the module
# beside the program, the menu entry and the icon, the systemd user units.
#   install_test.sh BUILD_DIR VERSION
set -u
build=$1
version=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null || { echo "install failed"; exit 1; }
status=0
program=$(find "$prefix" -path '*/pemlyn/pemlyn' -type f)
for wanted in bin/pemlyn share/applications/pemlyn.desktop share/icons/hicolor/scalable/apps/pemlyn.svg \
              share/man/man1/pemlyn.1.gz share/bash-completion/completions/pemlyn \
              share/metainfo/org.example.pemlyn.Pemlyn.metainfo.xml share/doc/pemlyn/copyright \
              lib/systemd/user/pemlyn-unload.service lib/systemd/user/pemlyn-unload.timer; do
    [ -e "$prefix/$wanted" ] || { echo "missing: $wanted"; status=1; }
done
[ -n "$program" ] || { echo "missing: the program folder"; exit 1; }
folder=$(dirname "$program")
for wanted in pemlyn-widgets.so pemlyn_sqlite.so; do
    [ -e "$folder/$wanted" ] || { echo "missing beside the program: $wanted"; status=1; }
done
[ -L "$prefix/bin/pemlyn" ] || { echo "bin/pemlyn is not a link"; status=1; }
said=$("$prefix/bin/pemlyn" --version) || status=1
[ "$said" = "pemlyn $version" ] || { echo "--version said: $said"; status=1; }
grep -q '^Exec=pemlyn$' "$prefix/share/applications/pemlyn.desktop" || { echo "menu entry without Exec"; status=1; }
# The service runs the command of this prefix, not the package's.
grep -qx "ExecStart=$prefix/bin/pemlyn unload" "$prefix/lib/systemd/user/pemlyn-unload.service" ||
    { echo "the service runs: $(grep ExecStart "$prefix/lib/systemd/user/pemlyn-unload.service")"; status=1; }
# The installed page is the one man finds under the prefix.
MANPATH="$prefix/share/man" man -w pemlyn 2>/dev/null | grep -q "^$prefix/share/man/man1/pemlyn.1" ||
    { echo "man does not find the installed page"; status=1; }
# The installed program finds its windows beside itself: a first start paints its main window.
home=$prefix/home
mkdir -p "$home"
if ! env -u DISPLAY -u WAYLAND_DISPLAY PEMLYN_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
        XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=offscreen PEMLYN_QUIT_AFTER_FIRST_PAINT=1 \
        timeout 30 "$prefix/bin/pemlyn" 2> "$home/err"; then
    echo "the installed program did not show its window:"; cat "$home/err"; status=1
fi
[ $status -eq 0 ] && echo "installed and ran from $prefix"
exit $status
