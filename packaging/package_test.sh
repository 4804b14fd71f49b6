#!/usr/bin/env bash
# The packaged program folder, as a colleague gets it: packs it into BUILD/package, unpacks the
# archive into a temporary folder and starts the packaged programs from there.
#   package_test.sh BUILD ARCHIVE HAS_CLI   ARCHIVE the package's file name, HAS_CLI 1 when
#                                           trelvane-cli is built
set -euo pipefail
build=$1
archive=$build/package/$2
has_cli=$3

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -f "$archive"
cpack --config "$build/CPackConfig.cmake" -B "$build/package" >"$build/package-test.log" 2>&1 ||
    { cat "$build/package-test.log" >&2; fail "cpack"; }
[ -f "$archive" ] || fail "cpack made no $archive"

tmp=$(mktemp -d "${TMPDIR:-/tmp}/trelvane-package-XXXXXX")
window=""
cleanup() {
    if [ -n "$window" ]; then kill "$window" 2>/dev/null || true; wait "$window" 2>/dev/null || true; fi
    rm -rf "$tmp"
}
trap cleanup EXIT

mkdir "$tmp/unpacked" "$tmp/elsewhere"
tar -xzf "$archive" -C "$tmp/unpacked"
tops=("$tmp"/unpacked/*)
[ ${#tops[@]} -eq 1 ] && [ -d "${tops[0]}" ] || fail "the archive holds no single top folder"
dir=${tops[0]}

expected="README.md Trelvane Trelvane.db.sample Trelvane.desktop man trelvane.png"
pages="Trelvane.1"
if [ "$has_cli" = 1 ]; then
    expected="$expected trelvane-cli trelvane-cli.bash"
    pages="$pages trelvane-cli.1"
fi
listing() { (cd "$1" && ls -A | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//'); }
sorted() { tr ' ' '\n' <<<"$1" | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//'; }
[ "$(listing "$dir")" = "$(sorted "$expected")" ] ||
    fail "folder holds '$(listing "$dir")', expected '$(sorted "$expected")'"

[ "$(listing "$dir/man")" = man1 ] && [ "$(listing "$dir/man/man1")" = "$(sorted "$pages")" ] ||
    fail "man/man1 holds '$(listing "$dir/man/man1" 2>/dev/null)', expected '$(sorted "$pages")'"
# The pages read as the README says, with man -l.
for page in $pages; do
    MANWIDTH=80 man -l "$dir/man/man1/$page" >"$tmp/page.txt" 2>"$tmp/page.err" ||
        { cat "$tmp/page.err" >&2; fail "man -l $page"; }
    [ ! -s "$tmp/page.err" ] || { cat "$tmp/page.err" >&2; fail "man -l $page warns"; }
    grep -q '^NAME' "$tmp/page.txt" || fail "man -l $page shows no NAME section"
done

# No run path into the build machine: the libraries come from the system.
programs=("$dir/Trelvane")
[ "$has_cli" = 1 ] && programs+=("$dir/trelvane-cli")
for program in "${programs[@]}"; do
    [ -x "$program" ] || fail "$program is not executable"
    if readelf -d "$program" | grep -E '\((RPATH|RUNPATH)\)' | grep -q '/'; then
        fail "$program has a run path: $(readelf -d "$program" | grep -E 'RPATH|RUNPATH')"
    fi
done

tables=$(sqlite3 -readonly "$dir/Trelvane.db.sample" "SELECT count(*) FROM fs_scripts")
[ "$tables" -gt 0 ] || fail "the sample store holds no script"
sample_hash=$(sha256sum <"$dir/Trelvane.db.sample")

# The window, started from another folder, makes its library folder beside itself and runs.
(cd "$tmp/elsewhere" && exec env QT_QPA_PLATFORM=offscreen "$dir/Trelvane") \
    >"$tmp/window.log" 2>&1 &
window=$!
for _ in $(seq 1 300); do
    [ -d "$dir/FS/lib" ] && break
    kill -0 "$window" 2>/dev/null || break
    sleep 0.1
done
[ -d "$dir/FS/lib" ] || { cat "$tmp/window.log" >&2; fail "no FS/lib beside the program"; }
sleep 3
kill -0 "$window" 2>/dev/null || { cat "$tmp/window.log" >&2; fail "the window did not keep running"; }
kill "$window"
wait "$window" 2>/dev/null || true
window=""
[ "$(listing "$dir")" = "$(sorted "$expected FS")" ] || fail "the window wrote '$(listing "$dir")'"
[ -z "$(ls -A "$tmp/elsewhere")" ] || fail "the window wrote into its working folder"
[ "$(sha256sum <"$dir/Trelvane.db.sample")" = "$sample_hash" ] || fail "the sample store changed"

if [ "$has_cli" = 1 ]; then
    (cd "$tmp/elsewhere" && "$dir/trelvane-cli" --version) >"$tmp/version.txt" ||
        fail "trelvane-cli --version exited $?"
    [ -s "$tmp/version.txt" ] || fail "trelvane-cli --version printed nothing"
    echo "trelvane-cli --version: $(cat "$tmp/version.txt")"
    # The completion loads from the folder as the README says.
    bash --norc -c 'source "$1" && complete -p trelvane-cli' _ "$dir/trelvane-cli.bash" \
        >"$tmp/complete.txt" 2>&1 || { cat "$tmp/complete.txt" >&2; fail "sourcing trelvane-cli.bash"; }
else
    echo "trelvane-cli is not built: its half is skipped"
fi
echo "package ${archive##*/}: the packaged programs run from $dir"
