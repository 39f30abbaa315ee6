#!/usr/bin/env bash
# cli.sh LWHOST: the command line. Each refused option or argument names what
# is wrong on standard error and ends with status 2 before any script runs;
# --help, --verbose, --plot and a script read from standard input.
set -u
lwhost=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
usage='usage: lwhost [--path DIR]... [--volume DIR] [SCRIPT] [--echo] [--verbose] [--plot FILE.svg]'

# check NAME STATUS EXPECTED-OUTPUT -- ARGS...   (output: stdout and stderr together)
check() {
  local name=$1 want=$2 expected=$3
  shift 4
  local out status
  out=$("$lwhost" "$@" </dev/null 2>&1)
  status=$?
  if [ "$status" -ne "$want" ] || [ "$out" != "$expected" ]; then
    echo "FAIL $name: status $status (want $want)"
    diff <(printf '%s\n' "$expected") <(printf '%s\n' "$out")
    failed=1
  fi
}

mkdir "$tmp/folder"
printf 'new g qgreater 1\nsend g 0 0 5\n' >"$tmp/ok.lw"

check "unknown option" 2 "lwhost: unknown option --bogus
$usage" -- --bogus "$tmp/ok.lw"
check "unknown short option" 2 "lwhost: unknown option -x
$usage" -- -x
check "--path missing folder" 2 "lwhost: no folder $tmp/nowhere
$usage" -- --path "$tmp/nowhere" "$tmp/ok.lw"
check "--path a file" 2 "lwhost: no folder $tmp/ok.lw
$usage" -- --path "$tmp/ok.lw" "$tmp/ok.lw"
check "--path without DIR" 2 "lwhost: --path needs an argument
$usage" -- --path
check "--volume missing folder" 2 "lwhost: no folder $tmp/nowhere" -- --volume "$tmp/nowhere" "$tmp/ok.lw"
check "--plot without FILE" 2 "lwhost: --plot needs an argument
$usage" -- "$tmp/ok.lw" --plot
check "--plot unwritable" 2 "lwhost: cannot write $tmp/nowhere/p.svg: No such file or directory
$usage" -- --plot "$tmp/nowhere/p.svg" "$tmp/ok.lw"
check "folder as script" 2 "lwhost: $tmp/folder is a folder, not a script" -- "$tmp/folder"
check "missing script" 2 "lwhost: cannot open $tmp/none.lw" -- "$tmp/none.lw"
check "two scripts" 2 "lwhost: one script only: $tmp/ok.lw
$usage" -- "$tmp/ok.lw" "$tmp/ok.lw"

# --help: the usage line, then every option explained, status 0
help=$("$lwhost" --help 2>&1)
status=$?
[ "$status" -eq 0 ] || { echo "FAIL --help: status $status"; failed=1; }
[ "$(printf '%s\n' "$help" | head -1)" = "$usage" ] || { echo "FAIL --help: first line"; failed=1; }
for opt in --path --volume --echo --verbose --plot --help; do
  printf '%s\n' "$help" | grep -q -- "^  .*$opt" || { echo "FAIL --help does not explain $opt"; failed=1; }
done

# a script on standard input: mistakes are placed at stdin:LINE
out=$(printf 'new g qgreater 1\nbogus\nsend g 0 0 5\n' | "$lwhost" 2>&1)
status=$?
expected='post: Listwerk 1.0: list, expression, storage, motion and MIDI objects
stdin:2: unknown command bogus
g 0: list 1 5'
if [ "$status" -ne 1 ] || [ "$out" != "$expected" ]; then
  echo "FAIL stdin: status $status"; diff <(printf '%s\n' "$expected") <(printf '%s\n' "$out"); failed=1
fi

# a library that is there but does not load: the loader's own text; with
# --verbose every path tried, each with what happened
mkdir "$tmp/ext"
printf 'not a library' >"$tmp/ext/qbroken.so"
out=$(printf 'new b qbroken\n' | "$lwhost" --path "$tmp/ext" 2>&1)
status=$?
line=$(printf '%s\n' "$out" | head -1)
case $line in
  "error: qbroken: No such object: $tmp/ext/qbroken.so: "*" (box b, stdin:1)") ;;
  *) echo "FAIL broken library: $line"; failed=1 ;;
esac
[ "$status" -eq 1 ] || { echo "FAIL broken library: status $status"; failed=1; }
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || { echo "FAIL broken library: more than one line without --verbose"; failed=1; }
out=$(printf 'new b qbroken\n' | "$lwhost" --verbose --path "$tmp/ext" 2>&1)
tried=$(printf '%s\n' "$out" | grep '^lwhost: tried ')
printf '%s\n' "$tried" | grep -q "^lwhost: tried $tmp/ext/qbroken.so: $tmp/ext/qbroken.so: " ||
  { echo "FAIL --verbose: the broken library not listed"; printf '%s\n' "$out"; failed=1; }
printf '%s\n' "$tried" | grep -q "/qbroken.so: no such file$" ||
  { echo "FAIL --verbose: the folders without the library not listed"; printf '%s\n' "$out"; failed=1; }
out=$(printf 'new g qgreater\nnew n nothere\n' | "$lwhost" --verbose 2>&1)
printf '%s\n' "$out" | grep -q '^error: nothere: No such object: no library nothere.so in the folders of externals (box n, stdin:2)$' ||
  { echo "FAIL missing library"; printf '%s\n' "$out"; failed=1; }
printf '%s\n' "$out" | grep -q '^lwhost: tried .*/externals/nothere.so: no such file$' ||
  { echo "FAIL --verbose: missing library"; printf '%s\n' "$out"; failed=1; }

# --plot: a ramp is a step line, a strum a piano roll of note bars
printf 'new r qramp\nsend r 0 100 100\nadvance 100\nnew p qpluck 90 200 30\nsend p 0 down 60 64 67\nadvance 300\n' >"$tmp/plot.lw"
"$lwhost" --plot "$tmp/p.svg" "$tmp/plot.lw" >/dev/null 2>&1
status=$?
[ "$status" -eq 0 ] || { echo "FAIL --plot: status $status"; failed=1; }
head -1 "$tmp/p.svg" | grep -q '^<svg xmlns="http://www.w3.org/2000/svg"' || { echo "FAIL --plot: not SVG"; failed=1; }
tail -1 "$tmp/p.svg" | grep -q '^</svg>$' || { echo "FAIL --plot: SVG not closed"; failed=1; }
grep -q '>r 0</text>' "$tmp/p.svg" && grep -q '>r 1</text>' "$tmp/p.svg" && grep -q '>p notes</text>' "$tmp/p.svg" ||
  { echo "FAIL --plot: tracks"; grep '</text>' "$tmp/p.svg"; failed=1; }
[ "$(grep -c 'class="note"' "$tmp/p.svg")" -eq 3 ] || { echo "FAIL --plot: three notes"; failed=1; }
[ "$(grep -c '<polyline' "$tmp/p.svg")" -eq 1 ] || { echo "FAIL --plot: one step line (the ramp)"; failed=1; }

[ "$failed" -eq 0 ] && echo "all command-line checks passed"
exit "$failed"
