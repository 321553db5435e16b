# The Windows build's install rules and its ZIP package: klovet.exe, the
# README, the pages it links to under docs/, the manual as text and the
# licence at the top, the procedure library (lib/libklovet-*.a, headers under
# include/klovet/, the CMake package and klovet.pc) beside them.
#
#   cpack -G ZIP --config build-windows/CPackConfig.cmake
include(${PROJECT_SOURCE_DIR}/cmake/install-library.cmake)

install(TARGETS klovet RUNTIME DESTINATION . COMPONENT tool)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .
        COMPONENT tool)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION docs COMPONENT tool)
# The toolchain file of the cross-build, for another project built against
# the library on Debian (--toolchain lib/cmake/klovet/mingw-w64.cmake).
install(FILES ${PROJECT_SOURCE_DIR}/cmake/mingw-w64.cmake DESTINATION ${KLOVET_CMAKE_DIR}
        COMPONENT development)

# The manual page as plain text with CR LF line ends (klovet.txt), for a
# Windows without man; made with groff where it is installed.
find_program(KLOVET_GROFF groff)
if(KLOVET_GROFF)
  set(KLOVET_MANUAL_TEXT ${PROJECT_BINARY_DIR}/klovet.txt)
  add_custom_command(OUTPUT ${KLOVET_MANUAL_TEXT}
                     COMMAND ${CMAKE_COMMAND} -DGROFF=${KLOVET_GROFF}
                             -DINPUT=${PROJECT_SOURCE_DIR}/man/klovet.1
                             -DOUTPUT=${KLOVET_MANUAL_TEXT}
                             -P ${PROJECT_SOURCE_DIR}/cmake/manual-text.cmake
                     DEPENDS ${PROJECT_SOURCE_DIR}/man/klovet.1
                             ${PROJECT_SOURCE_DIR}/cmake/manual-text.cmake)
  add_custom_target(klovet_manual_text ALL DEPENDS ${KLOVET_MANUAL_TEXT})
  install(FILES ${KLOVET_MANUAL_TEXT} DESTINATION . COMPONENT tool)
else()
  message(STATUS "groff not found: the ZIP holds no klovet.txt (apt-get install groff-base)")
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME klovet)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "klovet")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "strip the comments from a BASIC source file in place")
set(CPACK_STRIP_FILES ON)
include(CPack)
