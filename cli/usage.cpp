/*
 * Holds the fixed texts that the command line prints about itself: usage, help and version. The
 * help is built from the usage lines plus a longer body, so the synopsis exists once and both show
 * the same one. Nothing here reads the options or checks the texts against them, so a change to a
 * command or an option has to be carried into these strings by hand.
 */
#include "cli/usage.h"

namespace tv::cli {

// The compiler joins the adjacent literals into one string, so a line of output ends only at \n,
// not at the end of a source line: the --crlf of export sits in a literal of its own but prints on
// the line of --dry-run. The build line spells out --strict and --quiet because the OPTION list at
// the end is for the other commands. A new option usually needs a place both here and in the body
// of HelpText.
QString UsageText() {
    return QStringLiteral(
        "usage: trelvane-cli expand [FILE...] [-o OUT] [--crlf] [OPTION...]\n"
        "       trelvane-cli list [--json] [OPTION...]\n"
        "       trelvane-cli export (--id N | --mnemocode M | --all --out-dir DIR)\n"
        "                           [--dry-run] [--deep] [--keep-going] [--json] [-o OUT] "
        "[--crlf]\n"
        "                           [OPTION...]\n"
        "       trelvane-cli check [--json] [OPTION...]\n"
        "       trelvane-cli dump --out-dir DIR [OPTION...]\n"
        "       trelvane-cli build DIR -o STORE [--force] [--strict] [--quiet]\n"
        "OPTION, of every command but build: --program-dir DIR, --store PATH, --var NAME=VALUE,\n"
        "        --strict, --quiet, -h, --help, --version\n");
}

QString HelpText() {
    // In a raw string everything is printed as it stands, indentation included. The line break
    // right after the opening parenthesis gives the blank line between the usage and the body.
    // Backslashes are not escapes here, so \\, \t and \xNN reach the reader in the same form that
    // TerminalText writes. The text must not contain a closing parenthesis directly followed by a
    // double quote, which would end the literal early; the reverse order, as after "-" under
    // expand, is harmless.
    return UsageText() + QStringLiteral(R"(
The work of Trelvane's window from the command line, without a display.

Commands:
  expand    Expand the path macros $(Name) of each FILE in turn (standard input when there is
            none, or for "-") as the file-system tab does, trailing blanks of every line
            dropped. Input is read as the window opens a file: UTF-8 (a byte-order mark is
            dropped), else in the locale's single-byte character set, else UTF-8 with U+FFFD
            for each byte that is not (a warning under --strict); output is UTF-8 with LF after
            every line.
  list      The stored scripts in the list's order: npp, mnemocode, its_lib and id,
            tab-separated under a header line (a backslash, a tab, a line break or another
            control character in a mnemocode written as \\, \t, \n, \r, \xNN or \u00NN).
  export    The database tab's parse of one script: the libraries that its first uses section
            names are written into the library folder, and the rewritten, expanded script goes
            to standard output.
  check     Every problem of the store, one line each on standard output ("where: level: what
            [kind]"), then a summary line on standard error: mnemocode_lc not the lookup's key
            of mnemocode, references to missing, blank or unnameable libraries, two library
            rows with one key, libraries in a cycle, its_lib values that look like a library
            but are not one, rows with an id not above 0, and the window's own messages.
  dump      The store into the folder DIR (empty, new, or an earlier dump): each script's
            fs_script exactly as stored in a file of its own, named <mnemocode>.pas (or
            <id>.pas where the mnemocode cannot name a unique file), and every row's values
            with their storage classes in DIR/fs_scripts.json, one line per row in id order.
  build     A new store STORE from the folder DIR that dump wrote (or a manifest written by
            hand): written to a temporary beside STORE and put in its place once complete.

Check, dump and build options:
  --json              check: the findings as one JSON array
  --out-dir DIR       dump: the folder to write
  -o STORE            build: the store to make
  --force             build: replace an existing STORE (a store through its own locks)

Export options:
  --id N              the script of that id
  --mnemocode M       the script whose mnemocode_lc is M lower-cased (the lowest id of several)
  --all               every script with an id above 0 that is no library (its_lib = 1 is not
                      true for it), each written to DIR/<mnemocode>.pas like a library file
  --out-dir DIR       the folder --all writes into
  --dry-run           write no file at all; print what would be written instead, one line
                      per file: its path, a tab and its size in bytes
  --deep              also resolve the uses section of every library exported, so libraries
                      that use libraries are exported too, each written once per run with its
                      own references rewritten and expanded; a cycle is reported, not followed
  --keep-going        go on after a script that fails, each failure reported, exit status 1
                      at the end (by default the first failure ends the run)
  --json              print the result records as JSON: one object, an array with --all;
                      printed also when a script fails, its error in its record

Output options:
  -o OUT, --output OUT  write the expanded or exported script into OUT
  --crlf                CR LF after every line instead of LF

Options of every command but build:
  --program-dir DIR   the folder App_Dir is bound to (default: the program's own folder)
  --store PATH        the script store, opened read-only (default: Trelvane.db in the
                      program folder)
  --var NAME=VALUE    set a path variable after the defaults; NAME= removes it (repeatable)

Options of every command:
  --strict            warnings are errors; a $(Name) left whose name is no path variable is
                      a warning
  --quiet             no progress line: without it, a run over every script (export --all,
                      check, dump, build) shows one on standard error when that is a terminal
                      (done of total, rate, time left), erased at the end
  -h, --help          this text
  --version           the program's version

Messages and warnings go to standard error, each line starting with "trelvane-cli: ".
Exit status: 0 done; 1 an error, or a warning under --strict; 2 a usage error.
)");
}

// TRELVANE_VERSION has to be a macro that expands to a quoted string literal, because it is joined
// with its neighbours at compile time; a bare number or a variable would not compile. The result
// is one line, the program's name, a space and the version, ended by its own line break.
QString VersionText() {
    return QStringLiteral("trelvane-cli " TRELVANE_VERSION "\n");
}

} // namespace tv::cli
