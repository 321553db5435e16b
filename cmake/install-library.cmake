# The install rules of the procedure library, the same on every host, as the
# component "development": the static libraries libklovet-dosproc.a and
# libklovet-host.a, their public headers (KLOVET_PUBLIC_HEADERS in
# libraries.cmake) under include/klovet/, the CMake package (klovet::dosproc)
# and the pkg-config file klovet.pc.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KLOVET_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/klovet)
set(KLOVET_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/klovet)
set(KLOVET_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(TARGETS klovet_dosproc klovet_host EXPORT klovetTargets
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

# pkg-config: --cflags gives both include directories, --libs the two
# libraries and what they need, the threads (and on Windows shell32).
file(RELATIVE_PATH KLOVET_PC_PREFIX /prefix/${KLOVET_PKGCONFIG_DIR} /prefix)
string(REGEX REPLACE "/$" "" KLOVET_PC_PREFIX ${KLOVET_PC_PREFIX})
set(KLOVET_PC_SYSTEM_LIBS -pthread)
if(WIN32)
  string(APPEND KLOVET_PC_SYSTEM_LIBS " -lshell32")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/klovet.pc.in ${PROJECT_BINARY_DIR}/klovet.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/klovet.pc DESTINATION ${KLOVET_PKGCONFIG_DIR}
        COMPONENT development)
