#!/usr/bin/env python3
"""Runs an object's example script as a Pd patch and compares its outputs,
with their logical times, with what lwhost prints for the same script.

    example-in-pd.py LWHOST PD PACKAGE SCRIPT.lw

Numbers cross into Pd as Pd has them: every number of the script is first
made the 32-bit float Pd holds, and one that is whole and within 32 bits
becomes an int; lwhost runs that script. Its outputs are then written as
Pd's [print] writes them (ints and floats with %g, a one-member list as its
number, an empty list as bang), and the patch's [print] lines must match
them line by line. Lines in an `advance` carry the time Pd's [timer] gives.
The package's banner is left out of both sides: Pd posts it when the library
loads, before the patch opens.
"""
import math
import os
import re
import struct
import subprocess
import sys
import tempfile

INT_RE = re.compile(r'^[+-]?\d+$')
FLOAT_RE = re.compile(r'^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$')


def f32(x):
    try:
        return struct.unpack('f', struct.pack('f', x))[0]
    except OverflowError:
        return math.copysign(math.inf, x)


def tokenize(line):
    out, i, n = [], 0, len(line)
    while i < n:
        if line[i].isspace():
            i += 1
            continue
        if line[i] == '"':
            j, text = i + 1, ''
            while j < n and line[j] != '"':
                if line[j] == '\\' and j + 1 < n:
                    j += 1
                text += line[j]
                j += 1
            out.append(('sym', text, True))
            i = j + 1
            continue
        j = i
        while j < n and not line[j].isspace():
            j += 1
        out.append(classify(line[i:j]))
        i = j
    return out


def classify(word):
    if INT_RE.match(word) and -2**31 <= int(word) < 2**31:
        return ('int', int(word), False)
    if FLOAT_RE.match(word):
        return ('float', float(word), False)
    return ('sym', word, False)


def cross(tok):
    """The atom as it reaches an object from Pd."""
    kind, v, quoted = tok
    if kind == 'sym':
        return tok
    x = f32(float(v))
    if x == math.floor(x) and -2**31 <= x < 2**31:
        return ('int', int(x), False)
    return ('float', x, False)


def lw_text(tok):
    kind, v, quoted = tok
    if kind == 'int':
        return str(v)
    if kind == 'float':
        return repr(v) if math.isfinite(v) and ('.' in repr(v) or 'e' in repr(v)) else repr(v) + '.0'
    return '"' + v.replace('\\', '\\\\').replace('"', '\\"') + '"' if quoted else v


PD_SPECIAL = re.compile(r'[\s,;$\\{}]')


def pd_text(tok, box=False):
    """An atom in a message box, or in an object box (where "$" may stand
    and is escaped as Pd saves it)."""
    kind, v, quoted = tok
    if kind == 'int':
        return str(v)
    if kind == 'float':
        return '%.9g' % v
    if quoted and (INT_RE.match(v) or FLOAT_RE.match(v) or v == ''):
        raise Unsupported('a symbol that reads as a number: "%s"' % v)
    if box and '$' in v and not PD_SPECIAL.search(v.replace('$', '')):
        return v.replace('$', '\\$')
    if PD_SPECIAL.search(v):
        raise Unsupported('a symbol Pd cannot hold in a message box: "%s"' % v)
    return v


class Unsupported(Exception):
    pass


def g(x):
    s = '%g' % f32(x)
    return {'inf': 'inf', '-inf': '-inf'}.get(s, s)


def pd_print_form(msg):
    """An lwhost message as Pd's [print] shows it after it crossed."""
    toks = tokenize(msg)
    if not toks:
        return ''
    sel = toks[0][1]
    args = toks[1:]

    def atom(t):
        return g(t[1]) if t[0] in ('int', 'float') else t[1]
    if sel in ('int', 'float') and len(args) == 1:
        return g(args[0][1])
    if sel == 'bang' and not args:
        return 'bang'
    if sel == 'list':
        if not args:
            return 'bang'
        if args[0][0] != 'sym':
            return ' '.join(atom(t) for t in args)
        return 'list ' + ' '.join(atom(t) for t in args)
    return ' '.join([sel] + [atom(t) for t in args])


def main():
    lwhost, pd, package, script = sys.argv[1:5]
    lwhost, package = os.path.abspath(lwhost), os.path.abspath(package)
    folder = os.path.dirname(os.path.abspath(script))
    steps, boxes, rewritten = [], [], []
    for raw in open(script):
        line = raw.strip()
        if not line or line.startswith('#'):
            continue
        words = line.split()
        cmd = words[0]
        if cmd == 'new':
            toks = [cross(t) for t in tokenize(line)[3:]]
            boxes.append((words[1], words[2], toks))
            rewritten.append(' '.join(['new', words[1], words[2]] + [lw_text(t) for t in toks]))
        elif cmd == 'send':
            toks = [cross(t) for t in tokenize(line)[3:]]
            if toks and toks[0][0] == 'sym' and toks[0][1] == 'float' and len(toks) == 2 and toks[1][0] == 'int':
                toks = [('sym', 'int', False), toks[1]]
            steps.append(('send', words[1], int(words[2]), toks))
            rewritten.append(' '.join(['send', words[1], words[2]] + [lw_text(t) for t in toks]))
        elif cmd == 'advance':
            steps.append(('advance', float(words[1])))
            rewritten.append(line)
        elif cmd == 'connect':
            steps.append(('connect', words[1], int(words[2]), words[3], int(words[4])))
            rewritten.append(line)
        elif cmd == 'assist':
            continue  # assistance is the host's to show, not an outlet's
        else:
            raise SystemExit('%s: no Pd form for "%s"' % (script, cmd))

    # lwhost: the crossed script, and each box's count of outlets
    counts = ['box ' + name for name, _, _ in boxes]
    lw = subprocess.run([lwhost, '-'], input='\n'.join(rewritten + counts) + '\n', cwd=folder,
                        capture_output=True, text=True)
    lines = lw.stdout.splitlines()
    outlets = {}
    for name, _, _ in boxes:
        for l in lines:
            m = re.match(r'^%s: \S+, (\d+) inlets?, (\d+) outlets?$' % re.escape(name), l)
            if m:
                outlets[name] = int(m.group(2))
    expected = []
    lw2 = subprocess.run([lwhost, '-'], input='\n'.join(rewritten) + '\n', cwd=folder,
                         capture_output=True, text=True)
    for l in (lw2.stdout + lw2.stderr).splitlines():
        m = re.match(r'^(@(\S+) )?(.*)$', l)
        when, rest = m.group(2), m.group(3)
        if rest.startswith('post: Listwerk '):
            continue
        o = re.match(r'^(\S+ \d+): (.*)$', rest)
        if o and o.group(1).split()[0] in outlets:
            expected.append('%s%s: %s' % ('@%s ' % g(float(when)) if when else '', o.group(1),
                                          pd_print_form(o.group(2))))
        elif re.match(r'^post: name \d+  ', rest):
            # qsysexfill posts a symbol's handle in the host's table, which
            # depends on how many symbols were made before it (in Pd, every
            # class loads before the patch opens)
            expected.append(re.sub(r'^post: name \d+', 'post: name N', rest))
        elif rest.startswith('error: ') or rest.startswith('alert: '):
            text = re.sub(r' \((box \S+, )?[^()]*:\d+\)$', '', rest[7:])
            expected.append('error: ' + text)
        else:
            expected.append(rest)

    # the patch
    objs, cords = [], []

    def add(text):
        objs.append(text)
        return len(objs) - 1
    load = add('obj 10 10 loadbang')
    start = add('obj 10 40 t b b')
    timer = add('obj 200 40 timer')
    at = add('obj 200 70 print @')
    mark = add('obj 300 70 print ~')
    cords += [(load, 0, start, 0), (start, 1, timer, 0), (timer, 0, at, 0)]
    index = {}
    for name, cls, toks in boxes:
        index[name] = add('obj 10 %d %s' % (100 + 30 * len(objs), ' '.join([cls] + [pd_text(t, True) for t in toks])))
        for k in range(outlets.get(name, 0)):
            t = add('obj 400 %d t a b' % (30 * len(objs)))
            p = add('obj 500 %d print %s %d' % (30 * len(objs), name, k))
            cords += [(index[name], k, t, 0), (t, 1, timer, 1), (t, 0, p, 0)]
    prev = (start, 0)
    for s in steps:
        y = 30 * len(objs)
        if s[0] == 'connect':
            cords.append((index[s[1]], s[2], index[s[3]], s[4]))
            continue
        if s[0] == 'send':
            t = add('obj 10 %d t b b b' % y)
            mk = add('msg 100 %d send' % y)
            body = ' '.join(pd_text(x) for x in s[3])
            msg = add('msg 200 %d %s' % (y, body))
            cords += [(prev[0], prev[1], t, 0), (t, 2, mk, 0), (mk, 0, mark, 0), (t, 1, msg, 0),
                      (msg, 0, index[s[1]], s[2])]
            prev = (t, 0)
        else:
            t = add('obj 10 %d t b b' % y)
            mk = add('msg 100 %d advance' % y)
            d = add('obj 10 %d delay %s' % (y + 10, '%.17g' % s[1]))
            t2 = add('obj 10 %d t b b' % (y + 20))
            sync = add('msg 100 %d \\; listwerk sync' % (y + 20))
            cords += [(prev[0], prev[1], t, 0), (t, 1, mk, 0), (mk, 0, mark, 0), (t, 0, d, 0), (d, 0, t2, 0),
                      (t2, 1, sync, 0)]
            prev = (t2, 0)
    quit_ = add('msg 10 %d \\; pd quit' % (30 * len(objs)))
    cords.append((prev[0], prev[1], quit_, 0))

    with tempfile.TemporaryDirectory() as tmp:
        patch = os.path.join(tmp, 'example.pd')
        with open(patch, 'w') as f:
            f.write('#N canvas 0 0 800 600 12;\n')
            for o in objs:
                f.write('#X %s;\n' % o)
            for c in cords:
                f.write('#X connect %d %d %d %d;\n' % c)
        run = subprocess.run([pd, '-nogui', '-batch', '-noprefs', '-stderr', '-path', package, '-lib', 'listwerk',
                              '-open', patch], cwd=folder, capture_output=True, text=True, timeout=60)
    got, when, segment = [], None, None
    names = set('%s %d' % (n, k) for n in outlets for k in range(outlets[n]))
    for l in (run.stdout + run.stderr).splitlines():
        if l.startswith('~: '):
            segment = l[3:]
            continue
        if l.startswith('@: '):
            when = float(l[3:])
            continue
        if l.startswith('Listwerk ') or re.match(r'^listwerk: \d+ classes$', l) or l.startswith('verbose('):
            continue
        o = re.match(r'^(\S+ \d+): (.*)$', l)
        if o and o.group(1) in names:
            got.append('%s%s: %s' % ('@%s ' % g(when) if segment == 'advance' else '', o.group(1),
                                     o.group(2).replace('\\', '')))
        elif l.startswith('error: '):
            got.append(l)
        else:
            got.append(re.sub(r'^post: name \d+  ', 'post: name N  ', 'post: ' + l))
    if got != expected or run.returncode != 0:
        print('pd exit status %d' % run.returncode)
        print('--- lwhost (crossed into Pd\'s numbers) / +++ pd')
        import difflib
        for d in difflib.unified_diff(expected, got, lineterm='', n=2):
            print(d)
        return 1
    print('%s: %d lines alike' % (os.path.relpath(script), len(got)))
    return 0


if __name__ == '__main__':
    try:
        sys.exit(main())
    except Unsupported as e:
        print('%s: %s' % (sys.argv[4], e))
        sys.exit(1)
