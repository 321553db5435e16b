# Read by cpack before it makes each package. The Debian package's Depends
# line comes from dpkg-shlibdeps (Debian package dpkg-dev); without it the
# package would claim to need nothing, not even libacl1 and libattr1, so the
# Debian package is not made.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(KLOVET_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(NOT KLOVET_DPKG_SHLIBDEPS)
    message(FATAL_ERROR
      "The Debian package's dependencies are found by dpkg-shlibdeps, which is missing. "
      "Install the Debian package (as root) and run cpack again:\n  apt-get install dpkg-dev")
  endif()
endif()
