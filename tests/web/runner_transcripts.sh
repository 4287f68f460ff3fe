#!/usr/bin/env bash
# The headless runner built for WebAssembly, under node, prints exactly what the native runner
# prints for the same scripts and seeds: the same game, the same clock, the same sound lengths.
#
#   tests/web/runner_transcripts.sh NATIVE_ANIMALS WASM_ANIMALS_JS ASSETS
set -euo pipefail
native=$1 wasm=$2 assets=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failed=0 runs=0
for script in "$here"/scripts/*.txt; do
  for seed in 1 7 42; do
    name="$(basename "$script" .txt) --seed $seed"
    args=(--headless --assets "$assets" --seed "$seed" --screen 1280x720 "$script")
    "$native" "${args[@]}" >"$out/native" 2>&1 || echo "exit $?" >>"$out/native"
    node --no-experimental-fetch "$wasm" "${args[@]}" >"$out/wasm" 2>&1 || echo "exit $?" >>"$out/wasm"
    runs=$((runs + 1))
    if ! cmp -s "$out/native" "$out/wasm"; then
      echo "FAIL: $name: the transcripts differ (native <, wasm >):"
      diff "$out/native" "$out/wasm" | head -20
      failed=$((failed + 1))
    elif [ "$(grep -c '^\[' "$out/native")" -lt 10 ]; then
      echo "FAIL: $name: too short a transcript to compare"
      failed=$((failed + 1))
    fi
  done
done
echo "runner transcripts: $((runs - failed)) of $runs the same in WebAssembly as native"
[ "$failed" -eq 0 ]
