#!/usr/bin/env bash
# No front end keeps mutable state at namespace scope: every object its code defines in
# a writable section (.data, .bss and their kin, not the read-only-after-relocation
# .data.rel.ro) must be a function's own static or the compiler's. What a platform
# forces lives below the front ends (the end signals' flag in posix/) or is a wasm
# module's export record, which this check does not read.
# Usage: front-end-state.sh OBJECT_OR_ARCHIVE...  (ELF through objdump, PE through
# mingw's nm)
set -u
source "$(dirname "$0")/../shell/test-lib.sh"
[ $# -gt 0 ] || usage "front-end-state.sh OBJECT_OR_ARCHIVE..."
# Demangled names that are not namespace-scope objects of ours.
not_ours='\)::|^guard variable|^DW\.ref\.|^__|^\.'
for file in "$@"; do
  [ -e "$file" ] || { fail "$file: no such object"; continue; }
  if objdump -f "$file" 2>/dev/null | grep -q 'file format elf'; then
    found=$(objdump -t -C "$file" | awk -F '\t' '{
        split($1, head, " +"); section = head[length(head)]
        if ($1 !~ / O / || section !~ /^\.(data|bss|tdata|tbss)/ || section ~ /^\.data\.rel\.ro/) next
        name = $2; sub(/^[0-9a-f]+ +/, "", name); sub(/^\.hidden +/, "", name); print name
      }' | sed 's/(anonymous namespace):://g' | grep -v -E "$not_ours")
  else
    found=$(x86_64-w64-mingw32-nm -C "$file" | awk '$2 ~ /^[bBdD]$/ { $1 = ""; $2 = ""; sub(/^ +/, ""); print }' |
      sed 's/(anonymous namespace):://g' | grep -v -E "$not_ours")
  fi
  if [ -n "$found" ]; then
    fail "$(basename "$file") defines mutable objects at namespace scope: $(echo "$found" | sort -u | tr '\n' ' ')"
  fi
done
finish "$# front-end objects keep no mutable state at namespace scope"
