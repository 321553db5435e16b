# Install rules, the CMake package of the procedure library, and the Debian
# package.
#
#   cmake --install build --prefix /usr/local
#   cpack -G DEB --config build/CPackConfig.cmake
#
# The tool, its manual page, copyright file (the MIT licence) and changelog
# form the component "tool"; the static libraries libklovet-*.a, their
# headers under include/klovet/, the CMake package and the pkg-config file
# form "development" (install-library.cmake). The Debian package holds the
# tool only.
include(${PROJECT_SOURCE_DIR}/cmake/install-library.cmake)

# The manual page and the changelog compressed as Debian wants them; where
# gzip is missing they are installed as they are.
find_program(KLOVET_GZIP gzip)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
set(KLOVET_MAN_PAGE ${PROJECT_SOURCE_DIR}/man/klovet.1)
# The manual page gives the project's version in its title line and for
# --version; the configure step stops where it gives another, and runs again
# when the page changes.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KLOVET_MAN_PAGE})
file(READ ${KLOVET_MAN_PAGE} klovet_man_text)
string(REPLACE "." "\\." klovet_version_pattern ${PROJECT_VERSION})
foreach(pattern "\n\\.TH KLOVET 1 [^\n]* \"klovet ${klovet_version_pattern}\" "
                "\n\\.B \"klovet ${klovet_version_pattern}\"\n")
  if(NOT klovet_man_text MATCHES "${pattern}")
    message(FATAL_ERROR "man/klovet.1 does not say klovet ${PROJECT_VERSION} in its .TH line "
                        "and for --version (.B \"klovet ${PROJECT_VERSION}\")")
  endif()
endforeach()
set(KLOVET_CHANGELOG ${PROJECT_BINARY_DIR}/changelog)
if(KLOVET_GZIP)
  foreach(input ${KLOVET_MAN_PAGE} ${KLOVET_CHANGELOG})
    get_filename_component(name ${input} NAME)
    add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/${name}.gz
                       COMMAND ${CMAKE_COMMAND} -DGZIP=${KLOVET_GZIP} -DINPUT=${input}
                               -DOUTPUT=${PROJECT_BINARY_DIR}/${name}.gz
                               -P ${PROJECT_SOURCE_DIR}/cmake/gzip.cmake
                       DEPENDS ${input} VERBATIM)
  endforeach()
  add_custom_target(klovet_compressed_docs ALL
                    DEPENDS ${PROJECT_BINARY_DIR}/klovet.1.gz ${PROJECT_BINARY_DIR}/changelog.gz)
  set(KLOVET_MAN_PAGE ${PROJECT_BINARY_DIR}/klovet.1.gz)
  set(KLOVET_CHANGELOG ${PROJECT_BINARY_DIR}/changelog.gz)
endif()

install(TARGETS klovet RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
install(FILES ${KLOVET_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tool)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR}
        RENAME copyright COMPONENT tool)
install(FILES ${KLOVET_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT tool)

# The Debian package: one package "klovet" with the tool and its manual page.
set(CPACK_PACKAGE_NAME klovet)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "klovet")
set(CPACK_PACKAGE_CONTACT "klovet maintainers <klovet@klovet.invalid>")
# The MIT licence; the package carries it as its copyright file.
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "strip the comments from a BASIC source file in place")
set(CPACK_PACKAGE_DESCRIPTION
    "klovet reads a BASIC source file line by line, drops or cuts the lines\n"
    "with a comment, each line keeping its line end, writes the result under\n"
    "the file's name and keeps the original under a backup name, as a small\n"
    "DOS tool of the same job did, with its 80x25 status screen on the\n"
    "terminal.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL tool)
set(CPACK_STRIP_FILES ON)

# The tool links the C and C++ runtime, libacl and libattr; dpkg-shlibdeps
# names their packages on the Depends line, and cpack refuses to make the
# package where it is missing.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_project.cmake)

include(CPack)
