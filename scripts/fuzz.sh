#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a number of seconds each, starting from its
# seed corpus in fuzz/corpus/<name>/. New inputs go to <build>/corpus/<name>/, crashes to
# <build>/artifacts/. Usage: fuzz.sh <fuzz build folder> <seconds per target>
set -uo pipefail

build=$(readlink -f "$1")
seconds=$2
root=$(cd "$(dirname "$0")/.." && pwd)
export QT_QPA_PLATFORM=offscreen
# The settings target writes a file per input: memory is faster than disk where there is some.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi

failed=()
summary=()
for exe in "$build"/fuzz/fuzz_*; do
    { [ -f "$exe" ] && [ -x "$exe" ]; } || continue
    name=${exe##*/fuzz_}
    corpus="$build/corpus/$name"
    artifacts="$build/artifacts"
    log="$build/fuzz-$name.log"
    mkdir -p "$corpus" "$artifacts"
    echo "fuzz $name: ${seconds}s"
    "$exe" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
        -artifact_prefix="$artifacts/$name-" "$corpus" "$root/fuzz/corpus/$name" >"$log" 2>&1
    status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    summary+=("$(printf '%-12s %10s executions  exit %d' "$name" "${runs:-?}" "$status")")
    if [ "$status" -ne 0 ]; then
        failed+=("$name")
        tail -n 40 "$log" >&2
    fi
done

printf '%s\n' "${summary[@]}"
if [ ${#summary[@]} -eq 0 ]; then
    echo "no fuzz targets in $build/fuzz" >&2
    exit 1
fi
if [ ${#failed[@]} -ne 0 ]; then
    echo "fuzzing found faults in: ${failed[*]} (inputs in $build/artifacts)" >&2
    exit 1
fi
