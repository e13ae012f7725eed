#!/usr/bin/env bash
# Writes the program's icon file: the blue folder that the window draws at
# run time (Pictures.cpp, MakeProgramIcon), 16 x 16 and doubled to 32 x 32,
# 32 bits with alpha and an AND mask.   make-icon.sh OUT.ico
set -euo pipefail
out=$1

# One character a pixel: . transparent, D dark blue, B blue, L light blue.
rows=(
  "................"
  "................"
  "................"
  "DDDDDD.........."
  "DBBBBBD........."
  "DBBBBBBDDDDDDDDD"
  "DLLLLLLLLLLLLLLD"
  "DBBBBBBBBBBBBBBD"
  "DBBBBBBBBBBBBBBD"
  "DBBBBBBBBBBBBBBD"
  "DBBBBBBBBBBBBBBD"
  "DBBBBBBBBBBBBBBD"
  "DBBBBBBBBBBBBBBD"
  "DBBBBBBBBBBBBBBD"
  "DDDDDDDDDDDDDDDD"
  "................"
)
# Blue, green, red, alpha: the colours of the drawing.
declare -A bgra=([.]="0 0 0 0" [D]="140 50 20 255" [B]="200 110 60 255" [L]="240 175 130 255")

# Bytes are gathered as printf escapes and written at once.
out_escapes=
bytes() { local b h; for b in "$@"; do printf -v h '\\x%02x' "$b"; out_escapes+=$h; done; }
flush() { printf "$out_escapes"; out_escapes=; }
u16() { bytes $(($1 & 255)) $(($1 >> 8 & 255)); }
u32() { bytes $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }

# One image of size s, each pixel that of the 16 x 16 drawing under it: the
# header, the colours bottom-up, the mask bottom-up with its rows padded to
# four bytes (1 where transparent).
image() {
  local s=$1 x y c row maskRow=$(((s + 31) / 32 * 4))
  u32 40; u32 "$s"; u32 $((s * 2)); u16 1; u16 32; u32 0; u32 $((s * s * 4 + maskRow * s)); u32 0; u32 0; u32 0; u32 0
  for ((y = s - 1; y >= 0; y--)); do
    row=${rows[$((y * 16 / s))]}
    for ((x = 0; x < s; x++)); do bytes ${bgra[${row:$((x * 16 / s)):1}]}; done
  done
  for ((y = s - 1; y >= 0; y--)); do
    row=${rows[$((y * 16 / s))]}
    local bits=() byte=0 n=0
    for ((x = 0; x < s; x++)); do
      c=${row:$((x * 16 / s)):1}
      byte=$((byte << 1))
      [[ $c == . ]] && byte=$((byte | 1))
      if ((++n == 8)); then bits+=("$byte"); byte=0; n=0; fi
    done
    while ((${#bits[@]} < maskRow)); do bits+=(0); done
    bytes "${bits[@]}"
  done
}

sizes=(16 32)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for s in "${sizes[@]}"; do
  image "$s"
  flush >"$tmp/$s"
done
{
  u16 0; u16 1; u16 ${#sizes[@]}
  offset=$((6 + 16 * ${#sizes[@]}))
  for s in "${sizes[@]}"; do
    size=$(wc -c <"$tmp/$s")
    bytes "$s" "$s" 0 0; u16 1; u16 32; u32 "$size"; u32 "$offset"
    offset=$((offset + size))
  done
  flush
  for s in "${sizes[@]}"; do cat "$tmp/$s"; done
} >"$out.part"
mv "$out.part" "$out"
