#!/usr/bin/env bash
# Runs a command under an X server of its own.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/common.sh"

trindle_start_own_x_server
"$@"
