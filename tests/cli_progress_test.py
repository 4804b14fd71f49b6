#!/usr/bin/env python3
"""trelvane-cli's progress line, on the real program: export --all, check, dump and build, each
with standard error on a pseudo-terminal and on a pipe, and with --quiet. What stays on the
terminal after a run (each carriage return going back to the line's start, as a terminal does)
must be exactly what the run prints without a terminal, and so must what the run writes; the
line itself must have been shown, and only where it belongs. On narrow terminals nothing the
line writes, drawn or erased, may reach the last column, where it would wrap.

    cli_progress_test.py CLI
"""
import fcntl
import os
import pty
import re
import sqlite3
import struct
import subprocess
import sys
import tempfile
import termios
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


def run(args, work, terminal, columns=None):
    """Runs the program; returns its exit code, standard output and standard error. A terminal
    is as many columns wide as given (the pseudo-terminal's own width otherwise)."""
    master = slave = None
    if terminal:
        master, slave = pty.openpty()
        tty.setraw(slave)  # the bytes as written, no CR added before each LF
        if columns is not None:
            fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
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


def line_writes(raw):
    """What the progress line wrote: the stretches between carriage returns, less the ends of
    the lines that a line feed closes, which are the messages."""
    lines = raw.decode("utf-8").split("\n")
    writes = []
    for line in lines[:-1]:
        writes += line.split("\r")[:-1]
    return writes + lines[-1].split("\r")


def files_in(folder):
    return {name: open(os.path.join(folder, name), "rb").read()
            for name in sorted(os.listdir(folder))}


def rows_of(path):
    db = sqlite3.connect(path)
    rows = db.execute("SELECT id, typeof(npp), npp, mnemocode, its_lib, fs_script, mnemocode_lc "
                      "FROM fs_scripts ORDER BY id").fetchall()
    db.close()
    return rows


def check_line(name, text, total, shows, failures):
    """The progress line shows exactly when it should, and as it should."""
    has_line = "\r" in text
    if has_line != shows:
        failures.append("%s: progress line %s, expected %s: %r"
                        % (name, "shown" if has_line else "not shown",
                           "shown" if shows else "none", text))
    if not shows:
        return
    if "trelvane-cli: 0 of %d" % total not in text:
        failures.append("%s: no '0 of %d' at the start: %r" % (name, total, text))
    # Every drawing of the line: done of total, then the rate and time left.
    for drawn in re.findall(r"\r(trelvane-cli: \d+ of[^\r\n]*)", text):
        if not re.fullmatch(r"trelvane-cli: \d+ of %d(, [\d.]+/s, \d+:\d\d left)? *" % total,
                            drawn):
            failures.append("%s: progress line %r" % (name, drawn))


def main():
    failures = []
    with tempfile.TemporaryDirectory() as work:
        store = os.path.join(work, "Trelvane.db")
        make_store(store)
        common = ["--store", store, "--program-dir", work]
        # A dump for build to read.
        source = os.path.join(work, "source")
        made = run(["dump", "--out-dir", source] + common, work, False)
        if made[0] != 0:
            failures.append("dump for build: %r" % (made,))

        def into(tag):
            return os.path.join(work, tag)

        # command; its arguments for a run that writes under tag; the rows it counts; its exit
        # status; what its output or messages mention; what it leaves behind
        commands = [
            ("export --all", lambda t: ["export", "--all", "--out-dir", into(t)] + common,
             SCRIPTS, 0, b"Missing", lambda t: files_in(into(t))),
            ("check", lambda t: ["check"] + common, SCRIPTS + 1, 1, b"Missing", lambda t: None),
            ("dump", lambda t: ["dump", "--out-dir", into(t)] + common, SCRIPTS + 1, 0, b"",
             lambda t: files_in(into(t))),
            ("build", lambda t: ["build", source, "-o", into(t)], SCRIPTS + 1, 0, b"",
             lambda t: rows_of(into(t))),
        ]
        # how a command runs: standard error a terminal, --quiet
        modes = [("pipe", False, False), ("terminal", True, False),
                 ("terminal --quiet", True, True), ("pipe --quiet", False, True)]
        for command, args, total, status, mentions, leaves in commands:
            results = {}
            for mode, terminal, quiet in modes:
                name = "%s, %s" % (command, mode)
                tag = re.sub(r"\W+", "_", name)
                code, out, err = run(args(tag) + (["--quiet"] if quiet else []), work, terminal)
                results[mode] = (code, out, err, leaves(tag))
                check_line(name, err.decode("utf-8"), total, terminal and not quiet, failures)
            # The same run with and without a terminal leaves the same outcome on the screen.
            pipe_code, pipe_out, pipe_err, pipe_left = results["pipe"]
            if pipe_code != status or mentions not in pipe_out + pipe_err or b"\r" in pipe_err:
                failures.append("%s, pipe: exit %d, output %r, standard error %r"
                                % (command, pipe_code, pipe_out, pipe_err))
            if not pipe_left and pipe_left is not None:
                failures.append("%s, pipe: left nothing behind" % command)
            for mode in ("terminal", "terminal --quiet", "pipe --quiet"):
                code, out, err, left = results[mode]
                name = "%s, %s" % (command, mode)
                if (code, out) != (pipe_code, pipe_out):
                    failures.append("%s: exit %d, output %r; without a terminal %d, %r"
                                    % (name, code, out, pipe_code, pipe_out))
                if screen(err) != screen(pipe_err):
                    failures.append("%s: the terminal shows %r, without one %r"
                                    % (name, screen(err), screen(pipe_err)))
                if mode != "terminal" and err != pipe_err:
                    failures.append("%s: standard error %r, without a terminal %r"
                                    % (name, err, pipe_err))
                if left != pipe_left:
                    failures.append("%s: left %r, without a terminal %r"
                                    % (name, left, pipe_left))
            # Narrow terminals: each write of the line within the columns less one; none at all
            # on a terminal of one column.
            for columns in (1, 2, 12, 30):
                name = "%s, terminal of %d column(s)" % (command, columns)
                tag = re.sub(r"\W+", "_", name)
                code, out, err = run(args(tag), work, True, columns)
                if (code, out) != (pipe_code, pipe_out):
                    failures.append("%s: exit %d, output %r; without a terminal %d, %r"
                                    % (name, code, out, pipe_code, pipe_out))
                if screen(err) != screen(pipe_err):
                    failures.append("%s: the terminal shows %r, without one %r"
                                    % (name, screen(err), screen(pipe_err)))
                wide = [w for w in line_writes(err) if len(w) > columns - 1]
                if wide:
                    failures.append("%s: the line wrote %r" % (name, wide))
                if columns == 1 and err != pipe_err:
                    failures.append("%s: standard error %r, without a terminal %r"
                                    % (name, err, pipe_err))
                if columns > 1 and "\r" not in err.decode("utf-8"):
                    failures.append("%s: no progress line: %r" % (name, err))
        # A run over one script, and commands that read no rows one by one, show no line.
        for args in (["export", "--id", "3"] + common, ["list"] + common,
                     ["expand", "-"] + common):
            plain = run(args, work, False)
            for terminal, more in ((True, []), (False, ["--quiet"])):
                other = run(args + more, work, terminal)
                if plain[0] != 0 or other != plain:
                    failures.append("%s%s: %r, plainly %r"
                                    % (" ".join(args + more), " on a terminal" if terminal else "",
                                       other, plain))

    for f in failures:
        print("FAIL: " + f, file=sys.stderr)
    if failures:
        return 1
    print("progress line: shown on a terminal only, erased without a trace, silenced by --quiet, "
          "within a narrow terminal's columns")
    return 0


if __name__ == "__main__":
    sys.exit(main())
