#!/usr/bin/env bash
# Configures the project with a library, pkg-config or GoogleTest hidden
# from the search and checks that configure stops with one message naming the
# Debian packages to install; and that the default configure needs no
# GoogleTest.
#
#   configure.sh CMAKE SOURCE_DIR
set -euo pipefail
cmake=$1 source_dir=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

need pkg-config pkg-config
pc_dir=$(pkg-config --variable=pcfiledir libacl)
mkdir "$work/none" "$work/acl_only" "$work/attr_only"
cp "$pc_dir/libacl.pc" "$work/acl_only/"
cp "$(pkg-config --variable=pcfiledir libattr)/libattr.pc" "$work/attr_only/"

# Configures into a fresh build directory with the given environment and
# options; the output goes to $work/log, the status is returned.
configure() {
  local environment=$1
  shift
  rm -rf "$work/build"
  # shellcheck disable=SC2086  # the environment is a list of words
  env $environment "$cmake" -S "$source_dir" -B "$work/build" "$@" >"$work/log" 2>&1
}

# What is hidden | the environment | options | the install line expected.
cases=(
  "libacl and libattr|PKG_CONFIG_LIBDIR=$work/none||apt-get install libacl1-dev libattr1-dev"
  "libattr|PKG_CONFIG_LIBDIR=$work/acl_only||apt-get install libattr1-dev"
  "libacl|PKG_CONFIG_LIBDIR=$work/attr_only||apt-get install libacl1-dev"
  "pkg-config||-DPKG_CONFIG_EXECUTABLE=$work/none/pkg-config|apt-get install pkg-config libacl1-dev libattr1-dev"
  "GoogleTest||-DKLOVET_TESTS=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON|apt-get install libgtest-dev"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r hidden environment options expected <<<"$entry"
  # shellcheck disable=SC2086  # the options are a list of words
  if configure "$environment" $options; then
    cat "$work/log"
    fail "configure with $hidden hidden succeeded"
  fi
  [ "$(grep -c "CMake Error" "$work/log")" -eq 1 ] ||
    { cat "$work/log"; fail "with $hidden hidden, not one message"; }
  [ "$(grep "apt-get install" "$work/log" | sed 's/^ *//')" = "$expected" ] ||
    { cat "$work/log"; fail "with $hidden hidden, the message does not say: $expected"; }
done

# The default configure builds the tool and the library without GoogleTest.
configure "" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON ||
  { cat "$work/log"; fail "the default configure needs GoogleTest"; }
[ ! -e "$work/build/tests" ] || fail "the default configure builds the tests"
echo "configure names the missing packages and builds without GoogleTest by default"
