#!/usr/bin/env bash
# Lists the hooks of the game and the engine (scripts/hook-table.txt): each interface or Set.../Install...
# hook through which they call a neighbour, the production class (or function) the program installs and
# where, or "none: <topic>" while nothing real is installed. Ends with "open: N", the number of "none"
# rows, which only goes down (the test Hooks.* holds the same number as kExpectedOpenHooks).
#
#   list-hooks.sh           the table, then the count
#   list-hooks.sh --check   also fails when an interface of the game or the engine (a class named I...
#                           with a pure virtual operation) is missing from the table
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
table="$root/scripts/hook-table.txt"
check=0
case "${1:-}" in
  --check) check=1 ;;
  "") ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

rows="$(grep -v '^[[:space:]]*#' "$table" | grep -v '^[[:space:]]*$')"
width="$(printf '%s\n' "$rows" | awk -F' [|] ' '{ if (length($1) > w) w = length($1) } END { print w }')"
printf '%s\n' "$rows" | awk -F' [|] ' -v w="$width" '{
  where = $3; sub(/[[:space:]]+$/, "", where)
  if (where == "") printf "%-*s  %s\n", w, $1, $2
  else printf "%-*s  %s, installed by %s\n", w, $1, $2, where
}'

installed="$(printf '%s\n' "$rows" | awk -F' [|] ' '$2 !~ /^(none|debug):/' | wc -l)"
debug="$(printf '%s\n' "$rows" | awk -F' [|] ' '$2 ~ /^debug:/' | wc -l)"
open="$(printf '%s\n' "$rows" | awk -F' [|] ' '$2 ~ /^none:/' | wc -l)"
echo "installed: $installed, debug only: $debug"

if [ "$check" = 1 ]; then
  cd "$root"
  # Interfaces: classes named I<Capital>... that declare a pure virtual operation, outside tests,
  # benchmarks, fuzz targets, test scenes and the platform stand-ins. The XML reader's callback is every
  # reader's base, not a neighbour's hook.
  not_hooks="ISAXCallback"
  missing=0
  while IFS= read -r header; do
    for name in $(grep -oE '^class I[A-Z][A-Za-z0-9]*$|^class I[A-Z][A-Za-z0-9]* *(final)? *$' "$header" \
                    | awk '{ print $2 }'); do
      grep -q "= 0;" "$header" || continue
      case " $not_hooks " in *" $name "*) continue ;; esac
      if ! printf '%s\n' "$rows" | awk -F' [|] ' '{ print $1 }' | grep -qx "$name"; then
        echo "unlisted: $name ($header)" >&2
        missing=1
      fi
    done
  done < <(find coreengine powder -name '*.h' -not -path '*/tests/*' -not -path '*/bench/*' \
             -not -path '*/fuzz/*' -not -path '*/scenes/*' | sort)
  if [ "$missing" = 1 ]; then
    echo "add the hooks above to scripts/hook-table.txt" >&2
    exit 1
  fi
fi
echo "open: $open"
