# shellcheck shell=bash
# Sourced by run.sh and test.sh: installs the packages of scripts/packages.txt that are missing.

qo_missing_packages() {
    local list line pkg
    list="$(dirname "${BASH_SOURCE[0]}")/${1:-packages.txt}"
    while read -r line || [[ -n "$line" ]]; do
        for pkg in ${line%%#*}; do
            if [[ "$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)" != "install ok installed" ]]; then
                echo "$pkg"
            fi
        done
    done <"$list"
}

qo_install_packages() {
    local missing sudo=()
    mapfile -t missing < <(qo_missing_packages "${1:-packages.txt}")
    if ((${#missing[@]} == 0)); then
        return 0
    fi
    if [[ "$(id -u)" -ne 0 ]]; then
        sudo=(sudo)
    fi
    echo "Installing missing packages: ${missing[*]}"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}
