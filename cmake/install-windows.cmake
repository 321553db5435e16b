# The Windows build's install rules and its ZIP package: klovet.exe, the
# README and the licence at the top, the procedure library (static
# libraries, headers under include/klovet/, the CMake package) beside them.
#
#   cpack -G ZIP --config build-windows/CPackConfig.cmake
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KLOVET_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/klovet)
set(KLOVET_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/klovet)
set(KLOVET_PUBLIC_HEADERS
    dosproc/copy_file.h
    dosproc/drives.h
    dosproc/registers.h
    dosproc/segment_bytes.h
    platform/failure.h
    platform/failure_number.h
    platform/registers.h)

install(TARGETS klovet RUNTIME DESTINATION . COMPONENT tool)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .
        COMPONENT tool)

install(TARGETS dosproc platform EXPORT klovetTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} ${KLOVET_INCLUDE_DIR})
foreach(header ${KLOVET_PUBLIC_HEADERS})
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/${header} DESTINATION ${KLOVET_INCLUDE_DIR}/${folder}
          COMPONENT development)
endforeach()
install(EXPORT klovetTargets NAMESPACE klovet:: FILE klovetTargets.cmake
        DESTINATION ${KLOVET_CMAKE_DIR} COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/klovetConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/klovetConfig.cmake
                              INSTALL_DESTINATION ${KLOVET_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/klovetConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/klovetConfig.cmake
              ${PROJECT_BINARY_DIR}/klovetConfigVersion.cmake
        DESTINATION ${KLOVET_CMAKE_DIR} COMPONENT development)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME klovet)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "klovet")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "strip the comments from a BASIC source file in place")
set(CPACK_STRIP_FILES ON)
include(CPack)
