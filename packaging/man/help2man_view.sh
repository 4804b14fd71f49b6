#!/usr/bin/env bash
# trelvane-cli as help2man reads it: its --help with the usage lines in the form help2man makes
# the SYNOPSIS from ("Usage:" with a capital, each further usage on one line after "or:");
# anything else as it is. The "OPTION" lines that end the usage are left out: help2man has no
# place for them but the DESCRIPTION, and the help's option sections name the same options
# with what each does.
#   help2man_view.sh PROGRAM ARGUMENT...
set -euo pipefail
program=$1
shift
if [ "$*" != --help ]; then
    exec "$program" "$@"
fi
"$program" --help | awk '
    BEGIN { usage = 1 }
    usage && /^OPTION/ { options = 1 }
    usage && /^$/ { usage = 0; options = 0 }
    options { next }
    usage && NR == 1 { sub(/^usage:/, "Usage:"); held = $0; next }
    # A usage continued on the next line: indented, and not the next "trelvane-cli ...".
    usage && /^ +[^ ]/ && !/^ +trelvane-cli / { sub(/^ +/, " "); held = held $0; next }
    usage { print held; held = $0; sub(/^ +trelvane-cli /, "    or: trelvane-cli ", held); next }
    held != "" { print held; held = "" }
    { print }
    END { if (held != "") print held }'
