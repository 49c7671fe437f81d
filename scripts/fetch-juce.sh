#!/usr/bin/env bash
# Fetches the JUCE 8.0.6 module sources packaged by Debian 13, unpacks them into a
# cache folder (never installed: their tools need a newer C library) and applies
# the patches in scripts/patches. Prints the unpacked root on stdout.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

JUCE_DEB_VERSION="8.0.6+ds-2"
declare -A JUCE_DEB_SHA256=(
  [juce-modules-source]="a57ea8fd7b7c9e213b04737c8f28cee7a4fdb0930fce16dae28f822965a5872e"
  [juce-modules-source-data]="ecc4a578b6927a59b7805839a955697242a4848a66fbe9ac99c9405cb7df3b91"
)

patches=("$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"/patches/juce-*.patch)
[[ -f "${patches[0]}" ]] || { echo "no JUCE patches found next to $0" >&2; exit 1; }

cache="${TRINDLE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/trindle}"
# Keyed by the patches, so that a changed patch unpacks afresh.
key=$(cat "${patches[@]}" | sha256sum | cut -c1-12)
root="$cache/juce-$JUCE_DEB_VERSION-patched-$key"
# One lock for every version and patch set: they share apt's state and the packages.
[[ -f "$root/.unpacked" ]] || trindle_lock_cache "$cache" juce
if [[ -f "$root/.unpacked" ]]; then echo "$root"; exit 0; fi
# Anything else there is in the way, but for an empty folder.
if [[ -e "$root" || -L "$root" ]] && ! rmdir "$root" 2>/dev/null; then
  echo "fetch-juce.sh: $root is in the way of the unpacked JUCE sources: this script didn't make it (it has no .unpacked)." >&2
  echo "fetch-juce.sh: move it away or remove it (rm -rf '$root'), then configure again." >&2
  exit 1
fi

# The packages are kept, so that a new patch needs no download.
debs="$cache/juce-debs-$JUCE_DEB_VERSION"
mkdir -p "$debs"

deb_ok() {
  local deb
  deb=$(ls "$debs/${1}"_*.deb 2>/dev/null | head -n 1) && [[ -n "$deb" ]] \
    && echo "${JUCE_DEB_SHA256[$1]}  $deb" | sha256sum -c --quiet - >/dev/null 2>&1
}

missing=()
for pkg in "${!JUCE_DEB_SHA256[@]}"; do
  deb_ok "$pkg" || missing+=("$pkg")
done

if ((${#missing[@]})); then
  # Reuse the mirror that this system's own apt sources already name.
  mirror=""
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f "$f" ]] || continue
    mirror=$(awk '/^URIs:/ {print $2; exit}' "$f")
    [[ -n "$mirror" && "$mirror" != *security* ]] && break
  done
  if [[ -z "$mirror" && -f /etc/apt/sources.list ]]; then
    mirror=$(awk '$1=="deb" && $0 !~ /security/ {for(i=2;i<=NF;i++) if ($i ~ /^[a-z]+:\/\//) {print $i; exit}}' /etc/apt/sources.list)
  fi
  [[ -n "$mirror" ]] || { echo "no apt mirror found in the system's sources" >&2; exit 1; }

  apt_state="$cache/apt-trixie"
  mkdir -p "$apt_state/lists/partial" "$apt_state/cache/archives/partial"
  echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror trixie main" > "$apt_state/sources.list"
  apt_opts=(-o Dir::Etc::sourcelist="$apt_state/sources.list" -o Dir::Etc::sourceparts=-
            -o Dir::State::Lists="$apt_state/lists" -o Dir::Cache="$apt_state/cache"
            -o APT::Get::List-Cleanup=0 -o APT::Sandbox::User=root)
  apt-get "${apt_opts[@]}" update -qq >&2

  for pkg in "${missing[@]}"; do
    rm -f "$debs/${pkg}"_*.deb
    (cd "$debs" && apt-get "${apt_opts[@]}" download -qq "$pkg=$JUCE_DEB_VERSION" >&2)
    deb_ok "$pkg" || { echo "checksum mismatch for $pkg $JUCE_DEB_VERSION" >&2; exit 1; }
  done
fi

# Unpacked and patched aside, then moved into place whole; the work folders that
# killed runs left go first.
rm -rf "$cache"/juce-*.tmp.*
tmp=$(mktemp -d "$root.tmp.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

for pkg in "${!JUCE_DEB_SHA256[@]}"; do
  dpkg -x "$(ls "$debs/${pkg}"_*.deb)" "$tmp"
done

# Exact context only: a patch that doesn't fit these sources must stop the build.
patch_opts=(-d "$tmp" -p1 --batch --fuzz=0 --no-backup-if-mismatch --reject-file=-)
for p in "${patches[@]}"; do
  if ! patch "${patch_opts[@]}" --forward --dry-run < "$p" >/dev/null \
     || ! patch "${patch_opts[@]}" --forward --silent < "$p" >&2; then
    echo "fetch-juce.sh: $(basename "$p") doesn't apply to JUCE $JUCE_DEB_VERSION; update the patch." >&2
    exit 1
  fi
  # Applied means it now reverses cleanly.
  patch "${patch_opts[@]}" --reverse --dry-run < "$p" >/dev/null \
    || { echo "fetch-juce.sh: $(basename "$p") isn't in place after applying it" >&2; exit 1; }
done

touch "$tmp/.unpacked"
# Another configure may have finished first; its copy is the same.
mv -T "$tmp" "$root" 2>/dev/null || [[ -f "$root/.unpacked" ]]
echo "$root"
