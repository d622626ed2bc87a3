# Sourced by ./run and ./test: compiler cache shared between clones in different folders.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
jobs="$(nproc 2>/dev/null || echo 2)"
