#!/usr/bin/env python3
"""interactive.py LWHOST TESTEXTERNALS EDITING: lwhost at a terminal.

Drives lwhost through a pseudo-terminal: the prompt, help, the listings, a
mistake placed at stdin:LINE, quit; with line editing (EDITING is ON) the up
arrow brings back the line before, without it the escape is refused as an
unknown command."""
import os
import pty
import select
import sys
import time

lwhost, testext, editing = sys.argv[1], sys.argv[2], sys.argv[3].upper() in ("ON", "1", "TRUE", "YES")

pid, fd = pty.fork()
if pid == 0:
    os.environ["TERM"] = "dumb"
    os.execv(lwhost, [lwhost, "--path", testext])

buf = b""


def read_until(marker, timeout=20.0):
    """Everything up to and including the next `marker`; fails on timeout."""
    global buf
    end = time.monotonic() + timeout
    while marker not in buf:
        left = end - time.monotonic()
        if left <= 0:
            sys.exit("timed out waiting for %r; got %r" % (marker, buf))
        r, _, _ = select.select([fd], [], [], left)
        if r:
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                chunk = b""
            if not chunk:
                sys.exit("lwhost ended waiting for %r; got %r" % (marker, buf))
            buf += chunk
    i = buf.index(marker) + len(marker)
    out, buf = buf[:i], buf[i:]
    return out.decode("utf-8", "replace").replace("\r", "")


def command(line, until):
    """Types a line, waits for `until` and the prompt after it; returns all
    that came."""
    os.write(fd, line.encode() + b"\r")
    out = read_until(until.encode())
    return out + read_until(b"lw> ")


failures = []


def expect(what, text, present=True):
    if (what in text) != present:
        failures.append("%s %r in:\n%s" % ("missing" if present else "unexpected", what, text))


read_until(b"lw> ")
out = command("help", "quit ")
for word in ("new NAME CLASS", "objects", "boxes", "box NAME", "help", "quit"):
    expect(word, out)
out = command("objects", "qgreater")
expect("lwtick", out + command("boxes", "\n"))
command("new a qgreater 1 2", "Listwerk")
out = command("boxes", "a: qgreater")
out = command("box a", "a maxlistsize: 256")
expect("a in 1: store this", out)
expect("a out 0: Maximums from two lists", out)
command("send a 0 5", "a 0: list 5 5")
command("bogus", "stdin:8: unknown command bogus (help lists the commands)")
command("send a 0 6", "a 0: list 6 6")
if editing:
    # the line before comes back and runs again
    out = command("\x1b[A", "a 0: list 6 6")
else:
    out = command("\x1b[A", "unknown command")
os.write(fd, b"quit\r")
_, status = os.waitpid(pid, 0)
if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 1:
    failures.append("exit status %r, expected 1 (a mistake was made)" % status)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("interactive checks passed (line editing %s)" % ("on" if editing else "off"))
