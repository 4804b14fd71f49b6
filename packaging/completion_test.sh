#!/usr/bin/env bash
# The bash completion of trelvane-cli, sourced into this bash and called as readline would call
# it: a table of command lines against the words offered, then each command's options against
# those that trelvane-cli --help lists for it.
#   completion_test.sh SCRIPT CLI   SCRIPT the completion script, CLI the built trelvane-cli
set -euo pipefail
script=$(realpath "$1")
cli=$(realpath "$2")

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/trelvane-completion-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/deploy" "$tmp/docs dir"
touch "$tmp/a.pas" "$tmp/b.pas" "$tmp/docs dir/c.pas" "$tmp/Trelvane.db" "$tmp/deploy/x:y.db"
cd "$tmp"

# shellcheck source=/dev/null
source "$script"
[[ $(complete -p trelvane-cli) == "complete -F _trelvane_cli trelvane-cli" ]] ||
    fail "trelvane-cli is not completed by _trelvane_cli: $(complete -p trelvane-cli 2>&1)"

# Completes the command line whose words are the arguments, as readline splits it, the cursor at
# the end of the last; prints what it offers, sorted, one line. Readline makes a word of each
# "=" and ":" inside a word: on the line they touch the words beside them.
offered() {
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE=
    local word previous=
    for word in "$@"; do
        if [[ -n $COMP_LINE && ! $word =~ ^[=:]+$ && ! $previous =~ ^[=:]+$ ]]; then
            COMP_LINE+=" "
        fi
        COMP_LINE+=$word
        previous=$word
    done
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _trelvane_cli trelvane-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd ' '
}

# expect "<words offered, sorted>" <words of the command line...>
expect() {
    local want=$1 got
    shift
    got=$(offered "$@")
    [ "$got" = "$want" ] || fail "$* -> '$got', expected '$want'"
}

common="--help --program-dir --quiet --store --strict --var --version -h"
expect "build check dump expand export list" trelvane-cli ""
expect "expand export" trelvane-cli e
expect "$common" trelvane-cli -
expect "--program-dir" trelvane-cli --pro
expect "--json" trelvane-cli --store Trelvane.db list --j
expect "--id" trelvane-cli export --i
expect "--crlf" trelvane-cli expand --c
expect "--json" trelvane-cli check --j
expect "--force" trelvane-cli build deploy --f
# Files and folders where an argument is one.
expect "Trelvane.db a.pas b.pas deploy docs dir" trelvane-cli --store ""
expect "Trelvane.db a.pas b.pas deploy docs dir" trelvane-cli expand -- ""
expect "Trelvane.db a.pas b.pas deploy docs dir" trelvane-cli expand a.pas ""
expect "docs dir/c.pas" trelvane-cli expand "docs dir/"
expect "a.pas" trelvane-cli export --id 3 -o a
expect "a.pas" trelvane-cli export --id 3 --output = a
expect "deploy docs dir" trelvane-cli export --all --out-dir ""
expect "deploy docs dir" trelvane-cli export --all --out-dir =
expect "deploy" trelvane-cli export --all --out-dir = de
expect "deploy docs dir" trelvane-cli --program-dir ""
expect "deploy docs dir" trelvane-cli dump --out-dir ""
expect "deploy docs dir" trelvane-cli build ""
# A value that is neither: nothing to offer, and no option in its place.
expect "" trelvane-cli export --id ""
expect "" trelvane-cli export --mnemocode -
expect "" trelvane-cli --var ""
# After a value, the next word is an option or an argument again.
expect "build check dump expand export list" trelvane-cli --store Trelvane.db ""
expect "build check dump expand export list" trelvane-cli --store=Trelvane.db ""
expect "" trelvane-cli list ""
expect "--force" trelvane-cli build --f
expect "deploy docs dir" trelvane-cli build ""
expect "--keep-going" trelvane-cli export --all --k
expect "" trelvane-cli expand -- -
# Values before the command, as readline splits them at "=" and ":".
expect "list" trelvane-cli --store Trelvane.db li
expect "list" trelvane-cli --var A = b li
expect "build check dump expand export list" trelvane-cli --var A = b ""
expect "build check dump expand export list" trelvane-cli --program-dir deploy --var A = b ""
expect "Trelvane.db a.pas b.pas deploy docs dir" trelvane-cli --var A = b --store ""
expect "--json" trelvane-cli --var A = b = c check --j
expect "--json" trelvane-cli list --var A = b --j
expect "y.db" trelvane-cli --store deploy/x : y
expect "y.db" trelvane-cli --store = deploy/x : y
expect "list" trelvane-cli --store deploy/x : y.db li
# Build takes none of the options of the store and the path variables.
expect "--strict" trelvane-cli build --st
expect "" trelvane-cli build deploy --pro
expect "" trelvane-cli build --var

# Each command's options, and the commands themselves, against --help: its usage lines name
# every command with its options ("trelvane-cli <command> ..." and the indented lines that go
# on), those with "[OPTION...]" also the options that the "OPTION" lines at the end name.
# The options section's "-o OUT, --output OUT" names two spellings of one option.
"$cli" --help >"$tmp/help.txt"
awk '/^$/ { exit } { print }' "$tmp/help.txt" >"$tmp/usage.txt"
sed -nE 's/^ +(-[[:alpha:]])( [^ ,]+)?, (--[[:alnum:]-]+).*/\1 \3/p' "$tmp/help.txt" >"$tmp/spellings"
[ -s "$tmp/spellings" ] || fail "no option with two spellings in --help"
spelled() { # the options read on standard input, and their other spellings
    local option short long
    while read -r option; do
        echo "$option"
        while read -r short long; do
            [ "$option" = "$short" ] && echo "$long"
            [ "$option" = "$long" ] && echo "$short"
        done <"$tmp/spellings"
    done
    return 0
}
options_in() { grep -oE '(^|[^[:alnum:]_-])--?[[:alpha:]][[:alnum:]-]*' | sed -E 's/^[^-]*//'; }
sorted() { tr ' ' '\n' | sed '/^$/d' | LC_ALL=C sort -u | paste -sd ' '; }
every=$(sed -n '/^OPTION/,$p' "$tmp/usage.txt" | options_in | spelled | sorted)
[ -n "$every" ] || fail "no OPTION line in the usage of --help"
[ "$(offered trelvane-cli -)" = "$every" ] ||
    fail "before a command: '$(offered trelvane-cli -)', --help lists '$every'"
commands=()
command=
while IFS= read -r line; do
    if [[ $line == OPTION* ]]; then
        command=
    elif [[ $line =~ trelvane-cli\ ([a-z]+) ]]; then
        command=${BASH_REMATCH[1]}
        commands+=("$command")
    fi
    [ -n "$command" ] || continue
    options_in <<<"$line" >>"$tmp/options-$command" || true
    [[ $line != *"[OPTION...]"* ]] || touch "$tmp/every-$command"
done <"$tmp/usage.txt"
[ "${#commands[@]}" -ge 3 ] || fail "found only ${#commands[@]} commands in --help"
want=$(printf '%s\n' "${commands[@]}" | sorted)
[ "$(offered trelvane-cli "")" = "$want" ] ||
    fail "commands offered: '$(offered trelvane-cli "")', --help lists '$want'"
for command in "${commands[@]}"; do
    want=$( ([ ! -e "$tmp/every-$command" ] || tr ' ' '\n' <<<"$every"
        spelled <"$tmp/options-$command") | sorted)
    got=$(offered trelvane-cli "$command" -)
    [ "$got" = "$want" ] || fail "$command: offers '$got', --help lists '$want'"
done

[ "$failures" -eq 0 ] || exit 1
echo "completion: every case as expected; ${#commands[@]} commands agree with --help"
