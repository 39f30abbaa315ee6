#!/usr/bin/env python3
"""Runs one test patch under headless Pd with the Listwerk library and
compares what it prints with NAME.out beside it, line by line.

    run-patch.py PD PACKAGE NAME.pd

The patch runs from a copy in a fresh folder (so that files it writes land
there) and ends itself with [; pd quit(. The library's two lines at load (the
package banner and the count of classes) are left out; everything else Pd
prints counts.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

pd, package, patch = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
expected = open(os.path.splitext(patch)[0] + '.out').read().splitlines()
with tempfile.TemporaryDirectory() as tmp:
    copy = os.path.join(tmp, os.path.basename(patch))
    shutil.copy(patch, copy)
    run = subprocess.run([pd, '-nogui', '-batch', '-noprefs', '-stderr', '-path', package, '-lib', 'listwerk',
                          '-open', copy], cwd=tmp, capture_output=True, text=True, timeout=60)
got = [l for l in (run.stdout + run.stderr).splitlines()
       if not l.startswith('Listwerk ') and not re.match(r'^listwerk: \d+ classes$', l)]
if got != expected or run.returncode != 0:
    import difflib
    print('pd exit status %d' % run.returncode)
    for d in difflib.unified_diff(expected, got, 'expected', 'pd', lineterm='', n=2):
        print(d)
    sys.exit(1)
print('%d lines alike' % len(got))
