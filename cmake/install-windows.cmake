# The Windows build's install rules and its ZIP package: klovet.exe, the
# README and the licence at the top, the procedure library (lib/libklovet-*.a,
# headers under include/klovet/, the CMake package and klovet.pc) beside them.
#
#   cpack -G ZIP --config build-windows/CPackConfig.cmake
include(${PROJECT_SOURCE_DIR}/cmake/install-library.cmake)

install(TARGETS klovet RUNTIME DESTINATION . COMPONENT tool)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .
        COMPONENT tool)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME klovet)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "klovet")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "strip the comments from a BASIC source file in place")
set(CPACK_STRIP_FILES ON)
include(CPack)
