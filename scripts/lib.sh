# Shared by scripts/run and scripts/test: package installation and the build.
# Sourced, not run.

ONDEVAR_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Debian packages the build, the tests and the demo need.
ONDEVAR_PACKAGES=(
    build-essential g++ cmake ninja-build pkg-config
    clang libclang-rt-14-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    libsndfile1 libsndfile1-dev sox
    libfftw3-dev
    xvfb xauth x11-utils xdotool xclip libx11-dev libxext-dev libfreetype-dev libfontconfig-dev fonts-liberation fonts-dejavu-core
    libxml2-utils python3 python3-pil locales-all
    dragonfly-reverb-vst libzita-convolver-dev
)

ondevar_missing_packages() {
    local p missing=()
    for p in "${ONDEVAR_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    echo "${missing[@]}"
}

# Installs what is missing; does nothing (no apt-get at all) when everything is there.
ondevar_install_packages() {
    local missing
    missing="$(ondevar_missing_packages)"
    [ -z "$missing" ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing: $missing"
    $sudo apt-get update
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y $missing
}

# ondevar_build DIR [cmake options...]
ondevar_build() {
    local dir="$1"
    shift
    cmake -S "$ONDEVAR_ROOT" -B "$dir" -G Ninja "$@"
    cmake --build "$dir" --parallel "$(nproc)"
}
