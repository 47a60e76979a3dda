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
    xvfb xauth x11-utils xdotool xclip zenity libx11-dev libxext-dev zlib1g-dev libfreetype-dev libfontconfig-dev fonts-liberation fonts-dejavu-core
    libxml2-utils python3 python3-pil locales-all
    dragonfly-reverb-vst libzita-convolver-dev
)

# Only for scripts/host-check (the module in a real host); scripts/test does not need them.
ONDEVAR_HOST_CHECK_PACKAGES=(ardour imagemagick x11-utils xdotool xvfb xauth python3)

# ondevar_missing_packages [PACKAGE...]: those not installed (default: ONDEVAR_PACKAGES).
ondevar_missing_packages() {
    local p missing=()
    local wanted=("$@")
    [ ${#wanted[@]} -eq 0 ] && wanted=("${ONDEVAR_PACKAGES[@]}")
    for p in "${wanted[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    echo "${missing[@]}"
}

# Installs what is missing; does nothing (no apt-get at all) when everything is there.
# ondevar_install_packages [PACKAGE...] (default: ONDEVAR_PACKAGES).
ondevar_install_packages() {
    local missing
    missing="$(ondevar_missing_packages "$@")"
    [ -z "$missing" ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing: $missing"
    $sudo apt-get update
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y $missing
}

ondevar_install_host_check_packages() {
    ondevar_install_packages "${ONDEVAR_HOST_CHECK_PACKAGES[@]}"
}

# ondevar_build DIR [cmake options...]
ondevar_build() {
    local dir="$1"
    shift
    cmake -S "$ONDEVAR_ROOT" -B "$dir" -G Ninja "$@"
    cmake --build "$dir" --parallel "$(nproc)"
}
