# Shared by the build, test and fetch scripts: installs what the build needs, once; builds a tree;
# starts an X server; locks the cache that the fetch scripts fill.

TRINDLE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

trindle_packages=(
  cmake ninja-build g++ clang pkgconf ccache git ca-certificates patch
  zlib1g-dev libpng-dev libjpeg-dev libfreetype-dev libfontconfig-dev
  libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev
  libexpat1-dev
)

trindle_install_packages() {
  local wanted=("$@") missing=()
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
  done
  # The fonts come through npm; a machine whose Node.js ships its own npm needs nothing more.
  command -v npm >/dev/null || missing+=(npm)
  if ((${#missing[@]})); then
    local sudo=""
    [[ $(id -u) -eq 0 ]] || sudo="sudo"
    echo "Installing: ${missing[*]}"
    # A fresh machine often runs apt's daily jobs just after boot: wait for their
    # locks. The package lists' lock isn't covered by DPkg::Lock::Timeout, so the
    # update is retried instead.
    local tries=0
    until $sudo apt-get -o DPkg::Lock::Timeout=300 update -qq; do
      ((++tries < 30)) || return 1
      echo "apt-get update failed; trying again in 10 s" >&2
      sleep 10
    done
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 \
      install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
}

# Configures and builds one build tree: trindle_build DIR [cmake options...]
trindle_build() {
  local dir="$1"; shift
  local launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Lets build trees share cached objects.
  export CCACHE_BASEDIR="$TRINDLE_ROOT"
  cmake -S "$TRINDLE_ROOT" -B "$dir" -G Ninja "${launcher[@]}" "$@"
  cmake --build "$dir"
}

# Starts an X server of this shell's own, sets DISPLAY to it, and stops it when the
# shell exits. Xvfb picks a free display number itself (-displayfd), so servers
# started side by side never race for the same number.
trindle_start_own_x_server() {
  local dir display
  dir=$(mktemp -d)
  mkfifo "$dir/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  trindle_xvfb=$! trindle_xvfb_dir=$dir
  trap 'kill "$trindle_xvfb" 2>/dev/null || true; wait "$trindle_xvfb" 2>/dev/null || true; rm -rf "$trindle_xvfb_dir"' EXIT

  # Xvfb writes the number once it accepts clients.
  if ! read -r -t 60 display <"$dir/display" || [[ -z "$display" ]]; then
    echo "Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    return 1
  fi

  export DISPLAY=":$display"
}

# Takes the lock NAME.lock in the cache CACHE for the rest of this shell, so that one
# fetch fills it at a time: the others wait, then find it done. The lock goes with the
# last process that holds it, however it ends. trindle_lock_cache CACHE NAME
trindle_lock_cache() {
  mkdir -p "$1"
  exec 9>"$1/$2.lock"
  flock -n 9 || { echo "$(basename "$0"): waiting for another fetch into $1" >&2; flock 9; }
}
