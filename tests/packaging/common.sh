# shellcheck shell=bash
# Shared by the packaging checks: a work directory removed at exit, and the
# tools they need.

skip=77

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A missing tool skips the check on a developer's machine; under CI, whose
# set-up installs it, it fails the check.
need() {
  local tool=$1 package=$2
  command -v "$tool" >/dev/null && return 0
  if [ "${CI:-}" = true ]; then
    fail "$tool is missing (Debian package $package)"
  fi
  echo "SKIP: $tool is missing (Debian package $package)"
  exit $skip
}
