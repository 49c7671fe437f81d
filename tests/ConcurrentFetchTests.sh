#!/usr/bin/env bash
# The fetch scripts run side by side on empty caches, and killed halfway, with npm
# and apt-get replaced by stand-ins that hand over, slowly, what the configure
# fetched. Usage: ConcurrentFetchTests.sh FONT_DIR JUCE_ROOT
set -euo pipefail

fonts=$(realpath "$1") juce=$(realpath "$2")
scripts="$(cd "$(dirname "${BASH_SOURCE[0]}")/../scripts" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

export stand_in_fonts=$fonts stand_in_debs=$(dirname "$juce")
mkdir "$work/bin"
cat > "$work/bin/stand-in" <<'EOF'
#!/usr/bin/env bash
# npm and apt-get hand over what the configure fetched, after a moment; dpkg and
# patch are the real ones. Each call is noted beside the cache, and the call that
# stand_in_kill names ("NAME N": the Nth of NAME) kills the whole fetch once done.
name=$(basename "$0")
echo "$name $*" >> "$TRINDLE_CACHE.calls"
status=0
case "$name" in
  npm)
    sleep 1
    mkdir -p package/400Regular package/700Bold
    cp "$stand_in_fonts/DMSans-Regular.ttf" package/400Regular/DMSans_400Regular.ttf
    cp "$stand_in_fonts/DMSans-Bold.ttf" package/700Bold/DMSans_700Bold.ttf
    cp "$stand_in_fonts"/LICENSE* package/ 2>/dev/null || true
    tar -czf package.tgz package && rm -rf package
    echo package.tgz ;;
  apt-get)
    if [[ " $* " == *" update "* ]]; then
      # As apt-get does, fails at once while another holds the lists' lock.
      lists=$(printf '%s\n' "$@" | sed -n 's/^Dir::State::Lists=//p')
      exec 8>"$lists/lock"
      flock -n 8 || { echo "E: Could not get lock $lists/lock" >&2; exit 100; }
      sleep 1
    else
      package=${!#}
      sleep 1
      cp "$stand_in_debs/juce-debs-${package#*=}/${package%%=*}"_*.deb .
    fi ;;
  *) PATH=${PATH#*:} "$name" "$@" || status=$? ;;
esac
read -r kill_name kill_at <<<"${stand_in_kill:-}"
if [[ $name == "$kill_name" ]] && (($(grep -c "^$name " "$TRINDLE_CACHE.calls") == kill_at)); then
  kill -KILL 0
fi
exit $status
EOF
chmod +x "$work/bin/stand-in"
for name in npm apt-get dpkg patch; do ln -s stand-in "$work/bin/$name"; done
export PATH="$work/bin:$PATH"

# check NAME CACHE FOLDER: the cache's copy is whole and the same as FOLDER.
check() {
  local out="$2/$(basename "$3")"
  [[ -f "$out/.unpacked" ]] || { fail "$1: $out has no .unpacked"; return; }
  diff -r "$3" "$out" >/dev/null || fail "$1: $out differs from $3"
}

# side_by_side NAME CACHE FOLDER: two runs at once succeed and print FOLDER's place in CACHE.
side_by_side() {
  local name=$1 cache=$2 i
  : > "$cache.calls"
  for i in 1 2; do
    TRINDLE_CACHE=$cache bash "$scripts/$name" >"$cache.out$i" 2>"$cache.err$i" &
  done
  for i in 1 2; do
    wait -n || { fail "$name: a run ended with $?:"; cat "$cache.err1" "$cache.err2" >&2; }
  done
  for i in 1 2; do
    [[ $(cat "$cache.out$i") == "$cache/$(basename "$3")" ]] \
      || fail "$name: run $i printed '$(cat "$cache.out$i")'"
  done
  check "$name" "$cache" "$3"
}

# fetch_tests NAME FOLDER DOWNLOADS KILL...: FOLDER is what the configure fetched,
# in DOWNLOADS calls of npm or apt-get; each KILL is a call to kill a run at.
fetch_tests() {
  local name=$1 folder=$2 downloads=$3 cache calls kill status
  shift 3

  # On an empty cache: fetched once, by one of the two.
  cache=$(mktemp -d "$work/cache.XXXXXX")
  side_by_side "$name" "$cache" "$folder"
  calls=$(grep -c -E '^(npm|apt-get) ' "$cache.calls" || true)
  ((calls == downloads)) || { fail "$name: $calls downloads, not $downloads:"; cat "$cache.calls" >&2; }

  # Killed one step further each time, in one cache: what a killed run left is never
  # taken as finished, the runs after it succeed and its work folder goes.
  cache=$(mktemp -d "$work/cache.XXXXXX")
  for kill in "$@"; do
    : > "$cache.calls"
    status=0
    { TRINDLE_CACHE=$cache stand_in_kill=$kill setsid -w bash "$scripts/$name" || status=$?; } >/dev/null 2>&1
    ((status == 137)) || fail "$name: a run meant to be killed after $kill ended with $status"
    [[ ! -e $cache/$(basename "$folder") ]] || fail "$name: a run killed after $kill left $(basename "$folder")"
  done
  side_by_side "$name" "$cache" "$folder"
  if compgen -G "$cache/*.tmp.*" >/dev/null; then fail "$name: work folders left in $cache"; fi
}

fetch_tests fetch-fonts.sh "$fonts" 1 "npm 1"
# After apt-get's update, the first download, the first unpacking and the first patch.
fetch_tests fetch-juce.sh "$juce" 3 "apt-get 1" "apt-get 2" "dpkg 1" "patch 4"

((failures == 0)) || exit 1
echo "All fetches succeeded."
