#!/usr/bin/env bash
# Fetches the DM Sans fonts (SIL Open Font License) from the npm package and
# unpacks them into a cache folder. Prints the folder holding the two files.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

FONT_PACKAGE="@expo-google-fonts/dm-sans@0.4.2"
FONT_SHA256="20ccb90498d8ca511bb0be31a74eccd5f29fbe1161852ef72781b703929e98ec  DMSans-Regular.ttf
3764a2ce62fa95596c3315c1a0ca379e7cf827ed397c97fc036925b9b20b74dc  DMSans-Bold.ttf"

cache="${TRINDLE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/trindle}"
dir="$cache/dm-sans-0.4.2"
[[ -f "$dir/.unpacked" ]] || trindle_lock_cache "$cache" dm-sans
if [[ -f "$dir/.unpacked" ]]; then echo "$dir"; exit 0; fi

command -v npm >/dev/null || { echo "npm is needed to fetch the DM Sans fonts" >&2; exit 1; }
# Unpacked aside, then moved into place whole; the work folders that killed runs
# left go first.
rm -rf "$cache"/dm-sans-*.tmp.*
tmp=$(mktemp -d "$dir.tmp.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
# npm checks the tarball against the registry's integrity hash.
tarball=$(npm pack --silent "$FONT_PACKAGE" 2>/dev/null | tail -n 1)
tar -xzf "$tarball"
cp package/400Regular/DMSans_400Regular.ttf DMSans-Regular.ttf
cp package/700Bold/DMSans_700Bold.ttf DMSans-Bold.ttf
echo "$FONT_SHA256" | sha256sum -c --quiet - >&2 || { echo "font checksum mismatch" >&2; exit 1; }
mkdir fonts
cp DMSans-Regular.ttf DMSans-Bold.ttf package/LICENSE* fonts/ 2>/dev/null || cp DMSans-Regular.ttf DMSans-Bold.ttf fonts/
touch fonts/.unpacked
rm -rf "$dir" && mv -T fonts "$dir"
echo "$dir"
