#!/usr/bin/env bash
# The manual pages as the build made them: each renders with no warning from groff, and
# trelvane-cli's names every option that trelvane-cli --help lists, keeps the usage lines out of
# its DESCRIPTION, shows every command in its SYNOPSIS and EXAMPLES and names in FILES what the
# commands that write files write.
#   man_pages_test.sh CLI MAN_DIR   CLI the built trelvane-cli, MAN_DIR the folder of the .1 files
set -euo pipefail
cli=$1
man_dir=$2

fail() { echo "FAIL: $*" >&2; exit 1; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/trelvane-man-XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# The page as text on one long line per paragraph (no option broken over two lines), plain
# hyphens, no bold or underline.
render() {
    groff -k -man -Tutf8 -ww -rLL=300n -P-cbou "$1" 2>"$tmp/warnings" |
        sed 's/\xe2\x80\x90/-/g; s/\xe2\x88\x92/-/g' || fail "groff failed on $1"
    [ ! -s "$tmp/warnings" ] || { cat "$tmp/warnings" >&2; fail "groff warns about $1"; }
}

for page in Trelvane trelvane-cli; do
    [ -s "$man_dir/$page.1" ] || fail "no manual page $man_dir/$page.1"
    render "$man_dir/$page.1" >"$tmp/$page.txt"
    grep -q "^NAME" "$tmp/$page.txt" || fail "$page.1 renders with no NAME section"
done

# Every option the help lists: a word that starts with one or two dashes and a letter, not
# inside another word (byte-order, read-only).
"$cli" --help >"$tmp/help.txt"
mapfile -t options < <(grep -oE '(^|[^[:alnum:]_-])--?[[:alpha:]][[:alnum:]-]*' "$tmp/help.txt" |
    sed -E 's/^[^-]*//' | LC_ALL=C sort -u)
[ "${#options[@]}" -ge 10 ] || fail "found only ${#options[@]} options in --help: ${options[*]}"
missing=()
for option in "${options[@]}"; do
    grep -qE -- "(^|[^[:alnum:]-])$option([^[:alnum:]-]|\$)" "$tmp/trelvane-cli.txt" ||
        missing+=("$option")
done
[ "${#missing[@]}" -eq 0 ] || fail "trelvane-cli.1 does not name ${missing[*]}"

# Each rendered section of trelvane-cli.1 into a file of its own, named after it.
awk -v dir="$tmp" '/^[A-Z][A-Z ]*$/ { file = dir "/section-" $0; printf "" > file; next }
    file { print > file }' "$tmp/trelvane-cli.txt"
for name in SYNOPSIS DESCRIPTION FILES EXAMPLES; do
    [ -s "$tmp/section-$name" ] || fail "trelvane-cli.1 renders with no $name section"
done
! grep -q OPTION "$tmp/section-DESCRIPTION" ||
    fail "trelvane-cli.1's DESCRIPTION holds the usage's OPTION lines"
for command in expand list export check dump build; do
    grep -q "trelvane-cli $command" "$tmp/section-SYNOPSIS" ||
        fail "trelvane-cli.1's SYNOPSIS lacks $command"
    grep -q "trelvane-cli $command" "$tmp/section-EXAMPLES" ||
        fail "trelvane-cli.1 has no example of $command"
done
for command in export dump build; do # the commands that write files
    grep -qw "$command" "$tmp/section-FILES" || fail "trelvane-cli.1's FILES does not name $command"
done
echo "manual pages render cleanly; trelvane-cli.1 names all ${#options[@]} options of --help," \
    "every command in its synopsis and examples"
