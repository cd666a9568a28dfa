#!/usr/bin/env bash
# Installs the pinned node modules the page tests drive Chromium with into the build
# folder, with npm ci from the committed lock file; again only when the lock changed.
# Usage: install-modules.sh SOURCE-DIR NODE-DIR
set -euo pipefail
source_dir=$1
node_dir=$2
mkdir -p "$node_dir"
stamp="$node_dir/installed-lock.sha256"
wanted=$(sha256sum "$source_dir/package-lock.json" | cut -d' ' -f1)
if [ -d "$node_dir/node_modules/puppeteer-core" ] && [ "$(cat "$stamp" 2>/dev/null)" = "$wanted" ]; then
  exit 0
fi
cp "$source_dir/package.json" "$source_dir/package-lock.json" "$node_dir/"
cd "$node_dir"
# The npm cache first: a machine that installed them once needs no network again.
npm ci --prefer-offline --no-audit --no-fund --ignore-scripts --loglevel=error
echo "$wanted" >"$stamp"
