# Shared by the project's scripts: installing what is missing and starting a display.

say() { echo "==> $*" >&2; }
fail() { echo "error: $*" >&2; exit 1; }

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

build_packages=(cmake ninja-build g++ ccache mold pkg-config dpkg-dev libasound2-dev libcurl4-openssl-dev libflac-dev
                libvorbis-dev libogg-dev libjpeg-dev libpng-dev zlib1g-dev libfreetype-dev libfontconfig-dev libx11-dev
                libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libxcomposite-dev libxrender-dev
                libgtest-dev libgmock-dev libbenchmark-dev clang-format python3 libcpp-httplib-dev libssl-dev openssl)
display_packages=(xvfb xauth openbox xdotool)

# Installs the Debian packages that are not there yet.
ensure_packages() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
    done
    [[ ${#missing[@]} -eq 0 ]] && return 0
    command -v apt-get >/dev/null || fail "missing packages ${missing[*]}, and this is not Debian"
    local sudo=()
    [[ $(id -u) -eq 0 ]] || sudo=(sudo)
    say "Installing ${missing[*]}"
    "${sudo[@]}" apt-get update -qq || fail "apt-get update failed"
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null ||
        fail "could not install ${missing[*]}"
}

# As many compilers as there are cores, but no more than one for each 2 GiB of memory: JUCE's larger
# modules take that much each under the sanitizers.
build_jobs() {
    local cores memory
    cores=$(nproc)
    memory=$(awk '/MemAvailable/ { print int($2 / 2097152) }' /proc/meminfo 2>/dev/null)
    [[ -n $memory && $memory -ge 1 && $memory -lt $cores ]] && cores=$memory
    echo "$cores"
}

# Configures (once) and builds one preset: the named targets, or all of them.
build_preset() {
    local preset=$1
    shift
    local targets=()
    [[ $# -gt 0 ]] && targets=(--target "$@")
    ensure_packages "${build_packages[@]}"
    cd "$root"
    local werror=OFF
    [[ -n ${TARNWICK_WERROR:-} ]] && werror=ON
    if [[ ! -f build/$preset/build.ninja ]] || ! grep -q "TARNWICK_WARNINGS_AS_ERRORS:BOOL=$werror" "build/$preset/CMakeCache.txt"; then
        say "Configuring the $preset build"
        cmake --preset "$preset" -DTARNWICK_WARNINGS_AS_ERRORS=$werror >/dev/null ||
            fail "configuring the $preset build failed"
    fi
    say "Building $preset"
    cmake --build "build/$preset" -j "${TARNWICK_JOBS:-$(build_jobs)}" "${targets[@]}" || fail "the $preset build failed"
}

# Starts Xvfb with a window manager on a free display and exports DISPLAY; both end with this shell.
start_display() {
    ensure_packages "${display_packages[@]}"
    local number=$((100 + RANDOM % 800))
    while [[ -e /tmp/.X$number-lock ]]; do number=$((number + 1)); done
    say "Starting a virtual display :$number"
    Xvfb ":$number" -screen 0 1920x1200x24 -nolisten tcp >/dev/null 2>&1 &
    display_pid=$!
    export DISPLAY=":$number"
    for _ in $(seq 50); do
        xdpyinfo >/dev/null 2>&1 && break
        [[ -e /tmp/.X11-unix/X$number ]] && break
        sleep 0.1
    done
    openbox >/dev/null 2>&1 &
    wm_pid=$!
    trap 'kill $wm_pid $display_pid 2>/dev/null' EXIT
    sleep 0.5
}
