#!/usr/bin/env bash
# The manual page and the bash completion: the page renders without a warning, the completion file
# loads in bash and completes, and both know every option that --help lists.
set -u
source_dir=$1
program=$2
page=$source_dir/doc/pemlyn.1
completion=$source_dir/resources/completion/pemlyn
status=0

warnings=$(groff -ww -man -z "$page" 2>&1)
[ -z "$warnings" ] || { echo "groff -ww warns:"; echo "$warnings"; status=1; }
rendered=$(MANWIDTH=80 man --warnings -l "$page" 2>"${TMPDIR:-/tmp}/pemlyn-man-err.$$")
warnings=$(cat "${TMPDIR:-/tmp}/pemlyn-man-err.$$"); rm -f "${TMPDIR:-/tmp}/pemlyn-man-err.$$"
[ -z "$warnings" ] || { echo "man -l warns:"; echo "$warnings"; status=1; }
grep -q 'EXIT STATUS' <<<"$rendered" || { echo "man -l rendered no EXIT STATUS section"; status=1; }

# Every option and settings key of --help, in the page and in the completion.
help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help) || { echo "--help failed"; status=1; }
options=$(grep -oE -- '--[a-z][a-z-]*' <<<"$help" | sort -u)
[ -n "$options" ] || { echo "no options found in --help"; status=1; }
for option in $options; do
    grep -qF -- "\\-\\-${option#--}" "$page" || { echo "the manual page lacks $option"; status=1; }
    grep -qE -- "(^|[ \"])$option( |\")" "$completion" || { echo "the completion lacks $option"; status=1; }
done
keys=$(sed -n '/^Settings/,/^$/p' <<<"$help" | awk 'NR > 1 && NF { print $1 }')
for key in $keys; do
    grep -qF -- ".B ${key//-/\\-}" "$page" || { echo "the manual page lacks the setting $key"; status=1; }
done
for word in start unload; do
    grep -qF -- ".B $word" "$page" || { echo "the manual page lacks $word"; status=1; }
done

# The completion file loads in a plain bash and completes options, words and keys.
out=$(bash --norc --noprofile -c '
    source "$1" || exit 1
    complete -p pemlyn || exit 1
    try() { COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _pemlyn; echo "${COMPREPLY[*]}"; }
    try pemlyn --imp
    try pemlyn un
    try pemlyn --set seq
    try pemlyn --set sequencer=R
' _ "$completion" 2>&1)
expected="complete -o filenames -F _pemlyn pemlyn
--import
unload
sequencer=
sequencer=Random"
[ "$out" = "$expected" ] || { echo "the completion said:"; echo "$out"; status=1; }

[ $status -eq 0 ] && echo "the manual page and the completion are complete"
exit $status
