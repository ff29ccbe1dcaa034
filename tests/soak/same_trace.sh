#!/usr/bin/env bash
# same_trace.sh SOAK ARGUMENTS...
#
# Runs the soak twice with the same arguments and --trace, and fails unless
# the two traces are one: every event, the state after it and the tallies
# at the end. Qt's own messages, listed after the tallies, and the
# program's lines on standard error are no part of the trace.
set -euo pipefail
soak=${1:?usage: same_trace.sh SOAK ARGUMENTS...}
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for run in 1 2; do
    if ! "$soak" "$@" --trace >"$scratch/$run" 2>"$scratch/$run.err"; then
        echo "same_trace.sh: run $run failed:" >&2
        tail -n 40 "$scratch/$run" "$scratch/$run.err" >&2
        exit 1
    fi
    sed -i '/^  Qt messages:/,$d' "$scratch/$run"
done
if ! diff "$scratch/1" "$scratch/2" >"$scratch/diff"; then
    echo "same_trace.sh: two runs of one seed parted:" >&2
    head -n 40 "$scratch/diff" >&2
    exit 1
fi
echo "one trace of $(grep -c '^#' "$scratch/1") events"
tail -n 12 "$scratch/1"
