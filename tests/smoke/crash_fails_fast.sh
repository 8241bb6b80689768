#!/usr/bin/env bash
# Runs a crashing Windows program the way ctest runs every test program and
# expects a failure within seconds (no debugger waiting for someone).
#   crash_fails_fast.sh WINE_EXEC PROGRAM
set -uo pipefail
start=$(date +%s)
timeout 60 "$1" "$2"
rc=$?
elapsed=$(($(date +%s) - start))
echo "crash_fails_fast: exit status $rc after ${elapsed}s"
if ((rc == 0)); then echo "FAIL: a crash reported success"; exit 1; fi
if ((rc == 124)); then echo "FAIL: the crashed program was still there after 60 s"; exit 1; fi
if ((elapsed > 30)); then echo "FAIL: the crash took ${elapsed}s to end the program"; exit 1; fi
exit 0
