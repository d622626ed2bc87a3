# Sourced by ./run and ./test: compiler cache shared between clones in different folders.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
# JOBS caps the parallel builds and tests where several checkouts share one machine.
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
# The test program's precompiled header: ccache may reuse a compilation that reads one.
case ",${CCACHE_SLOPPINESS:-}," in
    *,pch_defines,*) ;; # set already (this file is read again by the scripts it starts)
    *) export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros,include_file_mtime,include_file_ctime" ;;
esac
# The one test build: clang, the sanitizers, the tests and the fuzz targets (scripts/fuzz uses it).
test_build=build/test
configure_test_build() {
    cmake -S . -B "$test_build" -G Ninja -DCITYDRIVE_SANITIZE=ON \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "$@" >/dev/null
}
