#!/usr/bin/env bash
# Draws the program's icon (docs/desktop/brainteasers.svg) at the sizes an
# icon theme looks for, into docs/desktop/icons/SIZExSIZE/brainteasers.png;
# with --check, draws them into a scratch folder instead and fails when one
# differs from the file kept in the repository. Needs rsvg-convert
# (librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../docs/desktop"

sizes=(16 24 32 48 64 128 256)
target=icons
if [[ ${1:-} == --check ]]; then
  target=$(mktemp -d)
  trap 'rm -rf "$target"' EXIT
fi
differ=0
for size in "${sizes[@]}"; do
  mkdir -p "$target/${size}x$size"
  rsvg-convert --width "$size" --height "$size" brainteasers.svg -o "$target/${size}x$size/brainteasers.png"
  if [[ $target != icons ]] && ! cmp -s "$target/${size}x$size/brainteasers.png" "icons/${size}x$size/brainteasers.png"; then
    echo "docs/desktop/icons/${size}x$size/brainteasers.png is not drawn from the SVG (scripts/render-icons.sh)"
    differ=1
  fi
done
exit "$differ"
