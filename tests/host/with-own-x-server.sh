#!/usr/bin/env bash
# Runs a command under an X server of its own. Xvfb picks a free display number
# itself (-displayfd), so servers started side by side by parallel tests never
# race for the same number.
set -euo pipefail

dir=$(mktemp -d)
fifo="$dir/display"
mkfifo "$fifo"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >"$dir/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -rf "$dir"' EXIT

# Xvfb writes the number once it accepts clients.
if ! read -r -t 60 display <"$fifo" || [[ -z "$display" ]]; then
  echo "Xvfb did not start:" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
fi

DISPLAY=":$display" "$@"
