#!/usr/bin/env bash
# Runs the Linux build of orvik and the Windows build (under wine) on the
# same bar files and checks that every command writes the same bytes.
#   tools/orvik/check_same_bytes.sh [NATIVE_BIN_DIR [WIN32_BIN_DIR]]
# The folders default to build/native/bin and build/win32/bin; each holds
# the runner beside the plug-in library it loads.
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
native=$(realpath -m "${1:-build/native/bin}/orvik")
windows=$(realpath -m "${2:-build/win32/bin}/orvik.exe")
export WINEDEBUG=-all

for program in "$native" "$windows"; do
  if [ ! -x "$program" ]; then
    echo "check_same_bytes: $program is not built" >&2
    exit 1
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/orvik-same-bytes.XXXXXX")
trap 'rm -rf "$work"' EXIT

inputs=("$root/tools/orvik/testdata/two_days.csv")
[ -f samples/sample.csv ] && inputs+=("$root/samples/sample.csv")
mkdir -p "$work/symbols" "$work/native" "$work/windows"
for input in "${inputs[@]}"; do
  cp "$input" "$work/symbols/$(basename "$input")"
done
printf 'date,time,open,high,low,close,volume\n2026-12-14,09:15,1,x,1,1,1\n' >"$work/symbols/bad.csv"

# check NAME ARGS...: runs both builds, each in a folder of its own; ARGS
# may name OUT, a file in that folder; compares standard output, the exit
# status and that file.
failures=0
check() {
  local name=$1
  shift
  local build program status args
  for build in native windows; do
    program=$native
    [ "$build" = windows ] && program=$windows
    args=()
    for a in "$@"; do args+=("${a//OUT/$name.out}"); done
    if [ "$build" = windows ]; then
      (cd "$work/$build" && "$root/scripts/wine-run" "$program" "${args[@]}") \
        >"$work/$build/$name.stdout" 2>/dev/null
    else
      (cd "$work/$build" && "$program" "${args[@]}") >"$work/$build/$name.stdout" 2>/dev/null
    fi
    echo "exit $?" >>"$work/$build/$name.stdout"
  done
  local same=1
  cmp -s "$work/native/$name.stdout" "$work/windows/$name.stdout" || same=0
  if [ -e "$work/native/$name.out" ] || [ -e "$work/windows/$name.out" ]; then
    cmp -s "$work/native/$name.out" "$work/windows/$name.out" || same=0
  fi
  if [ "$same" = 1 ]; then
    echo "same bytes  $name"
  else
    echo "DIFFERENT   $name"
    diff "$work/native/$name.stdout" "$work/windows/$name.stdout" | head -5
    failures=$((failures + 1))
  fi
}

for input in "${inputs[@]}"; do
  stem=$(basename "$input" .csv)
  check "run-$stem" run "$input" -o OUT
  check "run-args-$stem" run "$input" --arg yellowFactor=2 --arg blueFactor=1.5 \
    --arg orangeFactor=1.2 --arg riskAmount=333.3 --arg openingOnly=1
  check "table-$stem" table "$input" --last 20 --arg yellowFactor=2
  check "events-$stem" table "$input" --events
  check "chart-$stem" chart "$input" -o OUT --levels --days 2
done
shapes=$root/tools/orvik/testdata/shapes
check "run-epoch" run "$shapes/epoch_seconds.csv" --tz +05:30 -o OUT
check "run-symbol" run "$shapes/several_symbols.csv" --symbol BBB -o OUT
check "run-utf16" run "$shapes/utf16_le.csv" -o OUT
check "run-lenient" run "$shapes/repeated_bar.csv" --lenient -o OUT
check "table-decimal" table "$shapes/decimal_comma.csv" --decimal , --last 6
check "scan-symbols" scan "$shapes/several_symbols.csv" --arg yellowFactor=2
check "scan" scan "$work/symbols" --jobs 2 --arg yellowFactor=2
check "bad-input" run "$work/symbols/bad.csv" -o OUT

if [ "$failures" -ne 0 ]; then
  echo "check_same_bytes: $failures outputs differ between the builds"
  exit 1
fi
echo "check_same_bytes: both builds wrote the same bytes"
