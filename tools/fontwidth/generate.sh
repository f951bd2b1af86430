#!/usr/bin/env bash
# Rewrites data/ship/FontWidthData from Noto Sans CJK SC (Debian's
# fonts-noto-cjk; face 2 of the collection is the Simplified Chinese one).
set -euo pipefail
cd "$(dirname "$0")/../.."
font=${FONTWIDTH_FONT:-/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc}
face=${FONTWIDTH_FACE:-2}
cmake -S tools/fontwidth -B build-fontwidth -G Ninja >/dev/null
cmake --build build-fontwidth
mkdir -p data/ship/FontWidthData
build-fontwidth/fontwidth "$font" "$face" data/ship/FontWidthData
