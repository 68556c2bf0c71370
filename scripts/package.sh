#!/usr/bin/env bash
# Builds the Debian package pemlyn_<version>_<arch>.deb from a fresh build folder (build-package/;
# nothing of build/ goes in) and leaves it in the top folder of the checkout.
#   bash scripts/package.sh           build the package
#   bash scripts/package.sh --check   build it, then check it with lintian (no errors allowed), install
#                                     it with dpkg -i, use the installed program and remove it again
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD

check=0
case "${1:-}" in
    "") ;;
    --check) check=1 ;;
    *) echo "usage: bash scripts/package.sh [--check]" >&2; exit 2 ;;
esac

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

bash scripts/setup.sh --packages-only

# A fresh folder; the install step builds only what the package holds (not the tests).
build=$top/build-package
rm -rf "$build"
launcher=()
command -v ccache > /dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON "${launcher[@]}"
cmake --build "$build" --parallel "$(nproc)" --target pemlyn pemlyn_versioned_files
(cd "$build" && cpack -G DEB -B "$build/out")
deb=$(ls "$build"/out/pemlyn_*.deb)
cp "$deb" "$top/"
deb=$top/$(basename "$deb")
echo "Package: $deb"
[ $check -eq 1 ] || exit 0

failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }

# The package taken apart and used where it was extracted (the same test ctest runs).
version=$(dpkg-deb -f "$deb" Version)
bash tests/package_test.sh "$build" "$version" || fail "the package test"

echo "== lintian"
lintian --tag-display-limit 0 "$deb" | tee "$build/lintian.txt" || true
grep -q '^E: ' "$build/lintian.txt" && fail "lintian reports errors"

echo "== dpkg -i"
if dpkg-query -W -f='${Status}' pemlyn 2>/dev/null | grep -q 'install ok installed'; then
    echo "pemlyn is installed on this machine already: not replacing and removing it" >&2
    exit 1
fi
"${sudo_cmd[@]}" dpkg -i "$deb"
trap '"${sudo_cmd[@]}" dpkg --purge pemlyn > /dev/null 2>&1 || true' EXIT
home=$(mktemp -d)
echo "== the installed program, in cron's empty environment (env -i HOME=$home)"

said=$(/usr/bin/pemlyn --version) || fail "the installed pemlyn --version"
[ "$said" = "pemlyn $version" ] || fail "the installed program says \"$said\", the package $version"
command -v pemlyn | grep -qx /usr/bin/pemlyn || fail "pemlyn on the PATH is $(command -v pemlyn)"
if grep -qs '^path-exclude=/usr/share/man/' /etc/dpkg/dpkg.cfg.d/*; then
    echo "SKIPPED: man pemlyn (dpkg on this machine leaves manual pages out)"
else
    [ "$(man -w pemlyn)" = /usr/share/man/man1/pemlyn.1.gz ] || fail "man finds $(man -w pemlyn)"
fi

# Cron's empty environment: a fresh home says why it cannot rotate (status 1); once set up, a run
# rotates the tagline silently.
set +e
env -i HOME="$home" timeout 20 /usr/bin/pemlyn unload 2> "$home/err"; code=$?
[ $code -eq 1 ] && grep -q 'not set to rotate' "$home/err" || fail "unload on a fresh home: $code, $(cat "$home/err")"
printf 'Ostrel\n' > "$home/.signature"
env -i HOME="$home" /usr/bin/pemlyn --set signature="$home/.signature" --set sequencer=Random \
    --set frequency="On Load" || fail "--set"
env -i HOME="$home" timeout 20 /usr/bin/pemlyn unload > "$home/out" 2> "$home/err"; code=$?
[ $code -eq 0 ] || fail "unload ended with $code: $(cat "$home/err")"
[ -s "$home/out" ] && fail "unload wrote to standard output: $(cat "$home/out")"
[ "$(wc -l < "$home/.signature")" -eq 2 ] || fail "unload left: $(cat "$home/.signature")"
env -i HOME="$home" /usr/bin/pemlyn --print | cmp -s - "$home/.signature" || fail "--print"
echo "unload rotated silently; the signature is now:"
cat "$home/.signature"
set -e

if command -v systemd-analyze > /dev/null; then
    out=$(cd "$home" && XDG_RUNTIME_DIR=$home systemd-analyze --user verify \
        /usr/lib/systemd/user/pemlyn-unload.service /usr/lib/systemd/user/pemlyn-unload.timer 2>&1) ||
        fail "systemd-analyze verify: $out"
    [ -z "$out" ] || fail "systemd-analyze verify: $out"
fi
# Shipped, not enabled: nothing links the timer in for any user.
[ -z "$(find /etc/systemd/user -name 'pemlyn*' 2> /dev/null)" ] || fail "a pemlyn unit is enabled in /etc/systemd/user"

echo "== dpkg -r, then --purge (the ldconfig call leaves a postrm behind)"
trap - EXIT
"${sudo_cmd[@]}" dpkg -r pemlyn
[ ! -e /usr/bin/pemlyn ] && [ ! -e /usr/lib/pemlyn ] && [ ! -e /usr/lib/systemd/user/pemlyn-unload.timer ] ||
    fail "dpkg -r left files of pemlyn behind"
"${sudo_cmd[@]}" dpkg --purge pemlyn
rm -rf "$home"

[ $failed -eq 0 ] && echo "$deb: checked, installed, used and removed" || exit 1
