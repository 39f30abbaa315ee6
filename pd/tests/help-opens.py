#!/usr/bin/env python3
"""Every help patch opens in Pd: each box is made and each cord connects.

    help-opens.py PD PACKAGE

Pd opens them all in one run, each loading the library with its declare, and
must report nothing: no box it could not make, no cord it could not connect.
The patches are there for every class in externals/.
"""
import os
import subprocess
import sys

pd, package = sys.argv[1], os.path.abspath(sys.argv[2])
classes = sorted(f[:-3] for f in os.listdir(os.path.join(package, 'externals')) if f.endswith('.so'))
missing = [c for c in classes if not os.path.exists(os.path.join(package, c + '-help.pd'))]
if missing or not classes:
    print('no help patch for: %s' % ' '.join(missing or ['any class']))
    sys.exit(1)
args = [pd, '-nogui', '-batch', '-noprefs', '-stderr']
for c in classes:
    args += ['-open', os.path.join(package, c + '-help.pd')]
run = subprocess.run(args + ['-send', 'pd quit'], capture_output=True, text=True, timeout=120)
bad = [l for l in (run.stdout + run.stderr).splitlines()
       if 'error' in l or "couldn't" in l or 'fail' in l or 'bad' in l]
for l in bad:
    print(l)
print('%d help patches, %d complaints, pd exit status %d' % (len(classes), len(bad), run.returncode))
sys.exit(1 if bad or run.returncode != 0 else 0)
