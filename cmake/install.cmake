# Install rules, the CMake package of the procedure library, and the Debian
# package.
#
#   cmake --install build --prefix /usr/local
#   cpack -G DEB --config build/CPackConfig.cmake
#
# The tool and its manual page form the component "tool"; the static
# libraries, their headers and the package config form "development".
# The Debian package holds the tool only.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KLOVET_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/klovet)

install(TARGETS klovet RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
install(FILES ${PROJECT_SOURCE_DIR}/man/klovet.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tool)

# The procedure library and the host layer under it. Headers are taken by
# folder, so a new header of either library is installed without a change here.
install(TARGETS dosproc platform EXPORT klovetTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
file(GLOB KLOVET_DOSPROC_HEADERS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/dosproc/*.h)
file(GLOB KLOVET_PLATFORM_HEADERS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/*.h)
install(FILES ${KLOVET_DOSPROC_HEADERS} DESTINATION include/dosproc COMPONENT development)
install(FILES ${KLOVET_PLATFORM_HEADERS} DESTINATION include/platform COMPONENT development)

install(EXPORT klovetTargets NAMESPACE klovet:: FILE klovetTargets.cmake
        DESTINATION ${KLOVET_CMAKE_DIR} COMPONENT development)
file(WRITE ${PROJECT_BINARY_DIR}/klovetConfig.cmake
     "# klovet::dosproc and klovet::platform, static libraries.\n"
     "include(\${CMAKE_CURRENT_LIST_DIR}/klovetTargets.cmake)\n")
write_basic_package_version_file(${PROJECT_BINARY_DIR}/klovetConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/klovetConfig.cmake
              ${PROJECT_BINARY_DIR}/klovetConfigVersion.cmake
        DESTINATION ${KLOVET_CMAKE_DIR} COMPONENT development)

# The Debian package: one package "klovet" with the tool and its manual page.
set(CPACK_PACKAGE_NAME klovet)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "klovet")
set(CPACK_PACKAGE_CONTACT "klovet maintainers <klovet@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "strip the comments from a BASIC source file in place")
set(CPACK_PACKAGE_DESCRIPTION
    "klovet reads a BASIC source file line by line, drops or cuts the lines\n"
    "with a comment, writes the result with CR LF line ends under the file's\n"
    "name and keeps the original under a backup name, as a small DOS tool of\n"
    "the same job did, with its 80x25 status screen on the terminal.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL tool)
set(CPACK_STRIP_FILES ON)

# The tool needs only the C and C++ runtime; dpkg-shlibdeps names their
# packages where it is installed, otherwise the line stays empty.
find_program(KLOVET_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(KLOVET_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
endif()

include(CPack)
