#!/usr/bin/env python3
"""trelvane-cli's progress line, on the real program: export --all with standard error on a
pseudo-terminal and on a pipe, and --quiet. What stays on the terminal after a run (each
carriage return going back to the line's start, as a terminal does) must be exactly what the
run prints without a terminal; the line itself must have been shown, and only where it belongs.

    cli_progress_test.py CLI
"""
import os
import pty
import re
import sqlite3
import subprocess
import sys
import tempfile
import tty

CLI = os.path.abspath(sys.argv[1])
SCRIPTS = 7


def make_store(path):
    db = sqlite3.connect(path)
    db.execute("""CREATE TABLE fs_scripts (npp INTEGER, mnemocode VARCHAR(100),
                  its_lib BOOLEAN, id INTEGER PRIMARY KEY AUTOINCREMENT, fs_script TEXT,
                  mnemocode_lc VARCHAR(100))""")
    rows = [(1, "Lib", 1, "procedure P;\nbegin\nend;\n")]
    for n in range(SCRIPTS):
        # The third script names a library the store lacks: one warning, mid-run.
        lib = "${Missing}" if n == 2 else "${Lib}"
        rows.append((n + 2, "Script%d" % n, 0, "uses\n  '%s';\n\nbegin\nend.\n" % lib))
    db.executemany("INSERT INTO fs_scripts (npp, mnemocode, its_lib, fs_script, mnemocode_lc) "
                   "VALUES (?, ?, ?, ?, lower(?))", [r + (r[1],) for r in rows])
    db.commit()
    db.close()


def run(args, work, terminal):
    """Runs the program; returns its exit code, standard output and standard error."""
    master = slave = None
    if terminal:
        master, slave = pty.openpty()
        tty.setraw(slave)  # the bytes as written, no CR added before each LF
    proc = subprocess.Popen([CLI] + args, cwd=work, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE,
                            stderr=slave if terminal else subprocess.PIPE)
    err = b""
    if terminal:
        os.close(slave)
        while True:
            try:
                chunk = os.read(master, 65536)
            except OSError:  # EIO: the program has closed its end
                break
            if not chunk:
                break
            err += chunk
        os.close(master)
    out, piped = proc.communicate()
    return proc.returncode, out, err if terminal else piped


def screen(raw):
    """The lines a terminal shows after these bytes, trailing blanks dropped; the line the
    cursor is left on counts when it shows something."""
    lines, line, col = [], [], 0
    for ch in raw.decode("utf-8"):
        if ch == "\n":
            lines.append("".join(line).rstrip())
            line, col = [], 0
        elif ch == "\r":
            col = 0
        else:
            if col < len(line):
                line[col] = ch
            else:
                line.append(ch)
            col += 1
    if "".join(line).strip():
        lines.append("".join(line).rstrip())
    return lines


def files_in(folder):
    return {name: open(os.path.join(folder, name), "rb").read()
            for name in sorted(os.listdir(folder))}


def main():
    failures = []
    with tempfile.TemporaryDirectory() as work:
        store = os.path.join(work, "Trelvane.db")
        make_store(store)
        common = ["--store", store, "--program-dir", work]

        def export_all(name, *more):
            return ["export", "--all", "--out-dir", os.path.join(work, name)] + common + list(more)

        # name, arguments, standard error a terminal, whether the line shows
        cases = [
            ("pipe", export_all("pipe"), False, False),
            ("terminal", export_all("terminal"), True, True),
            ("terminal --quiet", export_all("quiet", "--quiet"), True, False),
            ("pipe --quiet", export_all("pipe_quiet", "--quiet"), False, False),
            ("terminal, one script", ["export", "--id", "3"] + common, True, False),
            ("pipe, one script", ["export", "--id", "3"] + common, False, False),
        ]
        results = {}
        for name, args, terminal, shows in cases:
            code, out, err = run(args, work, terminal)
            results[name] = (code, out, err)
            text = err.decode("utf-8")
            has_line = "\r" in text
            if has_line != shows:
                failures.append("%s: progress line %s, expected %s: %r"
                                % (name, "shown" if has_line else "not shown",
                                   "shown" if shows else "none", text))
            if shows:
                if "trelvane-cli: 0 of %d" % SCRIPTS not in text:
                    failures.append("%s: no '0 of %d' at the start: %r" % (name, SCRIPTS, text))
                # Every drawing of the line: done of total, then the rate and time left.
                for drawn in re.findall(r"\r(trelvane-cli: \d+ of[^\r\n]*)", text):
                    if not re.fullmatch(r"trelvane-cli: \d+ of %d(, [\d.]+/s, \d+:\d\d left)? *"
                                        % SCRIPTS, drawn):
                        failures.append("%s: progress line %r" % (name, drawn))
        # The same run with and without a terminal leaves the same outcome on the screen.
        pipe_code, pipe_out, pipe_err = results["pipe"]
        if pipe_code != 0 or b"Missing" not in pipe_err or b"\r" in pipe_err:
            failures.append("pipe: exit %d, standard error %r" % (pipe_code, pipe_err))
        expected = screen(pipe_err)
        for name in ("terminal", "terminal --quiet", "pipe --quiet"):
            code, out, err = results[name]
            if (code, out) != (pipe_code, pipe_out):
                failures.append("%s: exit %d, output %r; without a terminal %d, %r"
                                % (name, code, out, pipe_code, pipe_out))
            if screen(err) != expected:
                failures.append("%s: the terminal shows %r, without one %r"
                                % (name, screen(err), expected))
            if name != "terminal" and err != pipe_err:
                failures.append("%s: standard error %r, without a terminal %r"
                                % (name, err, pipe_err))
        reference = files_in(os.path.join(work, "pipe"))
        if len(reference) != SCRIPTS:
            failures.append("pipe wrote %s" % sorted(reference))
        for folder in ("terminal", "quiet", "pipe_quiet"):
            if files_in(os.path.join(work, folder)) != reference:
                failures.append("%s: the files differ from those written without a terminal"
                                % folder)
        # --quiet is an option of every command.
        for args in (["list"] + common, ["expand", "-"] + common):
            plain = run(args, work, False)
            quiet = run(args + ["--quiet"], work, False)
            if plain[0] != 0 or quiet != plain:
                failures.append("%s: %r, with --quiet %r" % (" ".join(args), plain, quiet))
        if results["terminal, one script"] != results["pipe, one script"]:
            failures.append("one script: %r on a terminal, %r without"
                            % (results["terminal, one script"], results["pipe, one script"]))

    for f in failures:
        print("FAIL: " + f, file=sys.stderr)
    if failures:
        return 1
    print("progress line: shown on a terminal only, erased without a trace, silenced by --quiet")
    return 0


if __name__ == "__main__":
    sys.exit(main())
