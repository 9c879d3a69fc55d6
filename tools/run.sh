#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/tools/install-deps.sh" --run-only
"$here/tools/build.sh"
exec "${TULIVO_BUILD_DIR:-$here/build}/tulivo" "$@"
