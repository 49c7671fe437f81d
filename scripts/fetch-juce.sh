#!/usr/bin/env bash
# Fetches the JUCE 8.0.6 module sources packaged by Debian 13 and unpacks them
# into a cache folder (never installed: their tools need a newer C library).
# Prints the unpacked root on stdout.
set -euo pipefail

JUCE_DEB_VERSION="8.0.6+ds-2"
declare -A JUCE_DEB_SHA256=(
  [juce-modules-source]="a57ea8fd7b7c9e213b04737c8f28cee7a4fdb0930fce16dae28f822965a5872e"
  [juce-modules-source-data]="ecc4a578b6927a59b7805839a955697242a4848a66fbe9ac99c9405cb7df3b91"
)

cache="${TRINDLE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/trindle}"
root="$cache/juce-$JUCE_DEB_VERSION"
if [[ -f "$root/.unpacked" ]]; then echo "$root"; exit 0; fi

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
mkdir -p "$apt_state/lists/partial" "$apt_state/cache/archives/partial" "$root.tmp"
echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror trixie main" > "$apt_state/sources.list"
apt_opts=(-o Dir::Etc::sourcelist="$apt_state/sources.list" -o Dir::Etc::sourceparts=-
          -o Dir::State::Lists="$apt_state/lists" -o Dir::Cache="$apt_state/cache"
          -o APT::Get::List-Cleanup=0 -o APT::Sandbox::User=root)
apt-get "${apt_opts[@]}" update -qq >&2

cd "$root.tmp"
rm -rf unpacked && mkdir unpacked
for pkg in "${!JUCE_DEB_SHA256[@]}"; do
  rm -f "${pkg}"_*.deb
  apt-get "${apt_opts[@]}" download -qq "$pkg=$JUCE_DEB_VERSION" >&2
  deb=$(ls "${pkg}"_*.deb)
  echo "${JUCE_DEB_SHA256[$pkg]}  $deb" | sha256sum -c --quiet - >&2 \
    || { echo "checksum mismatch for $deb" >&2; exit 1; }
  dpkg -x "$deb" unpacked
done
rm -rf "$root"
mv unpacked "$root"
cd "$cache" && rm -rf "$root.tmp"
touch "$root/.unpacked"
echo "$root"
