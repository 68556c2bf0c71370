#!/usr/bin/env bash
# Sets everything up, then starts Pemlyn (arguments are passed on, e.g. "start" or "unload").
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
exec ./build/pemlyn "$@"
