#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# One command-line convention for the five programs: --help on standard
# output with options, exit codes and environment; --version; --opt=value as
# well as --opt value; one exit code for a command line not understood; the
# man page made from the help; bash completion from the same help; --json
# read back by jq.
#   cli_test.sh BUILD_DIR SOURCE_DIR VERSION
set -u
build=$1
source=$2
version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# program | an option that takes a value, with one
programs=(
  "velmor-store|--file=Velmor1"
  "velmor-print|--store=."
  "velmor-headless|--dir=."
  "velmor-designer|--zoom=2"
  "velmor-demo|--data-dir=."
)
cd "$work"
for entry in "${programs[@]}"; do
  program=${entry%%|*}
  valued=${entry#*|}
  binary=$build/tools/$program/$program
  [ -x "$binary" ] || { fail "$program is not built"; continue; }

  "$binary" --help >help.out 2>help.err
  status=$?
  [ $status -eq 0 ] || fail "$program --help ended with $status"
  [ -s help.err ] && fail "$program --help wrote to standard error: $(cat help.err)"
  for section in "Usage: $program " "Options:" "Exit status:" "Environment:" "  --version " "  64 "; do
    grep -q -- "$section" help.out || fail "$program --help lacks \"$section\""
  done
  awk 'length > 79' help.out | grep -q . && fail "$program --help has lines over 79 columns"

  out=$("$binary" --version 2>&1)
  status=$?
  [ $status -eq 0 ] || fail "$program --version ended with $status"
  [ "${out%%$'\n'*}" = "$program (Velmor) $version" ] || fail "$program --version said: $out"

  "$binary" --no-such-option >out 2>err
  status=$?
  [ $status -eq 64 ] || fail "$program --no-such-option ended with $status, not 64"
  grep -q "^$program: .*--no-such-option" err || fail "$program does not name the bad option: $(cat err)"
  grep -q -- "--help" err || fail "$program does not point to --help: $(cat err)"

  # "--opt=value" is taken as "--opt value": only the second option is wrong.
  "$binary" "$valued" --frobnicate >out 2>err
  status=$?
  [ $status -eq 64 ] || fail "$program $valued --frobnicate ended with $status"
  grep -q -- "--frobnicate" err && ! grep -q -- "${valued%%=*}" err ||
    fail "$program did not take $valued as an option with its value: $(cat err)"

  page=$build/man/$program.1.gz
  if [ ! -s "$page" ]; then
    fail "there is no man page $page"
  else
    # Every option of the help is in the page, as man shows it.
    rendered=$(MANWIDTH=200 man -l "$page" 2>/dev/null)
    for option in $(sed -n 's/^  \(-., \)\{0,1\}\(--[a-z-]*\).*/\2/p' help.out); do
      grep -q -- "$option" <<<"$rendered" || fail "the man page of $program lacks $option"
    done
    grep -qi "exit status" <<<"$rendered" || fail "the man page of $program lacks the exit status"
  fi
done

# Bash completion: options and their values from the help text.
completion=$source/tools/cli/completion.bash
complete_words() {
  PATH=$build/tools/velmor-print:$build/tools/velmor-store:$PATH bash -c '
    source "$0"; COMP_WORDS=("${@}"); COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))
    _velmor_complete; printf "%s\n" "${COMPREPLY[@]}"' "$completion" "$@"
}
mkdir -p adir
touch afile.json
words=$(complete_words velmor-print --dp)
[ "$words" = "--dpi" ] || fail "velmor-print --dp completed to: $words"
words=$(complete_words velmor-print --store a)
[ "$words" = "adir" ] || fail "velmor-print --store a completed to: $words (want the directory only)"
words=$(complete_words velmor-print --data a)
grep -qx afile.json <<<"$words" || fail "velmor-print --data a completed to: $words"
words=$(complete_words velmor-store ch)
[ "$words" = "check" ] || fail "velmor-store ch completed to: $words"

# --json, read by jq.
mkdir store && cd store
mkdir samples && cp -r "$source/samples/images" samples/
"$build/tools/velmor-store/velmor-store" create >/dev/null &&
  "$build/tools/velmor-store/velmor-store" load "$source/samples/store.json" >/dev/null ||
  fail "the sample store could not be made"
"$build/tools/velmor-store/velmor-store" list --json >list.json || fail "velmor-store list --json failed"
text_designs=$("$build/tools/velmor-store/velmor-store" list | grep -c '^  design ')
json_designs=$(jq '[.types[].designs[]] | length' list.json) || fail "list --json is not JSON: $(cat list.json)"
[ "$json_designs" -gt 0 ] && [ "$json_designs" = "$text_designs" ] ||
  fail "list --json holds $json_designs designs, the text $text_designs"
first=$(jq -r '.types[0].name' list.json)
grep -q "^Report type [0-9]*: $first\$" <<<"$("$build/tools/velmor-store/velmor-store" list)" ||
  fail "list --json names the first type $first"

"$build/tools/velmor-print/velmor-print" --list-printers --json >printers.json 2>printers.err
status=$?
if [ $status -eq 0 ]; then
  jq -e '.printers | type == "array"' printers.json >/dev/null || fail "--list-printers --json: $(cat printers.json)"
fi

printf '{"type": 1, "data": "%s", "output": "one.pdf"}\n{"type": 1, "design": 99, "output": "two.pdf"}\n' \
  "$source/samples/data/invoice.json" >jobs.jsonl
"$build/tools/velmor-print/velmor-print" --batch=jobs.jsonl --jobs=2 --json >summary.json 2>summary.err
status=$?
[ $status -eq 4 ] || fail "a batch with a failing job ended with $status: $(cat summary.err)"
jq -e '.jobs == 2 and .done == 1 and .failed == 1 and (.failures | length) == 1 and .failures[0].line == 2' \
  summary.json >/dev/null || fail "the batch summary: $(cat summary.json)"

# velmor-store texts: the velmors.ini template, as docs/texts.md lists it;
# a file that exists stays as it is.
store_tool=$build/tools/velmor-store/velmor-store
"$store_tool" texts >texts.ini || fail "velmor-store texts failed"
grep -qx '\[ReportDesigner\]' texts.ini || fail "the template has no [ReportDesigner] section"
awk '/^```ini$/ { inside = 1; next } /^```$/ { inside = 0 } inside' "$source/docs/texts.md" >texts.documented
cmp -s texts.ini texts.documented || fail "docs/texts.md does not list what velmor-store texts writes: $(diff texts.documented texts.ini | head -5)"
echo "mine" >mine.ini
"$store_tool" texts --output=mine.ini >/dev/null 2>err && fail "texts --output wrote over an existing file"
[ "$(cat mine.ini)" = "mine" ] || fail "texts --output changed an existing file"
"$store_tool" texts --output new.ini >/dev/null && cmp -s new.ini texts.ini || fail "texts --output new.ini differs from standard output"

[ $failures -eq 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
echo "five programs, their man pages, completion and JSON checked"
