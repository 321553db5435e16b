# shellcheck shell=bash
# The Debian packages the build needs, and how the scripts install those that
# are missing. Sourced by try.sh (the build) and test.sh (the build and the
# tests), so that both ask for the same build packages.

# shellcheck disable=SC2034  # read by the scripts that source this file
build_packages=(
  cmake g++ make                  # the compiler and the build
  pkg-config                      # finds the two libraries below
  libacl1-dev libattr1-dev        # owner, ACL and attribute copy of the result
)

# Installs those of the packages named that are not installed, with apt-get
# as root or through sudo; nothing already installed is upgraded, and apt's
# output is shown only when it fails. Returns 1 after apt's output, or with a
# message where apt-get or a way to root is missing.
install_missing() {
  local package missing=()
  if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
    echo "not a Debian system: install the equivalents of $* yourself" >&2
    return 0
  fi
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" ||
      missing+=("$package")
  done
  [ ${#missing[@]} -gt 0 ] || return 0

  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "missing Debian packages: ${missing[*]}; install them as root:" >&2
      echo "  apt-get install ${missing[*]}" >&2
      return 1
    fi
    sudo=(sudo)
  fi
  echo "installing ${missing[*]}"
  local log status=0
  log=$(mktemp)
  # apt's progress goes to the log, which is shown only when apt fails.
  { "${sudo[@]}" apt-get update -qq &&
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
      --no-install-recommends --no-upgrade "${missing[@]}"; } >"$log" 2>&1 || status=$?
  [ $status -eq 0 ] || cat "$log" >&2
  rm -f "$log"
  return $status
}
