#!/usr/bin/env bash
# Makes the sample content of a build folder a second time from nothing (its Data/ tree, the tools'
# stamps and Data.pak set aside first) and fails unless the new Data.pak is byte for byte the old one:
# every generator and the packer must give the same files from the same sources, whatever the clock,
# the order of the folder listing or the build. Prints the package's size per top folder.
#
# A difference names the files that differ or that only one side has; a file only the old tree has
# was left there by an earlier build (a step that no longer makes it), and it went into the old package.
#
# Usage: check-data-pak-repeatable.sh BUILD_DIR
set -euo pipefail

build=${1:?usage: check-data-pak-repeatable.sh BUILD_DIR}
build=$(cd "$build" && pwd)
[ -f "$build/Data.pak" ] || { echo "no Data.pak in $build: build it first" >&2; exit 2; }

aside=$(mktemp -d "$build/content-aside.XXXXXX")
trap 'rm -rf "$aside"' EXIT
mv "$build/Data" "$build/Data.pak" "$aside/"
find "$build" -maxdepth 1 -name '*.stamp' -exec mv -t "$aside/" {} +

cmake --build "$build" --target re_content >"$aside/build.log" 2>&1 || {
  cat "$aside/build.log" >&2
  echo "making the content again failed" >&2
  exit 1
}

echo "Data.pak: $(stat -c %s "$build/Data.pak") bytes; per top folder (KB, unpacked):"
(cd "$build/Data" && du -sk -- * | sort -k1,1nr | sed 's/^/    /')

if cmp -s "$aside/Data.pak" "$build/Data.pak"; then
  echo "Data.pak made a second time is the same, byte for byte."
  exit 0
fi
echo "Data.pak made a second time differs from the first; the files that differ:" >&2
diff -rq "$aside/Data" "$build/Data" | sed "s|$aside/||; s|$build/||; s/^/    /" >&2 ||
  true
exit 1
