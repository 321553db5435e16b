# The install rules of the procedure library, the same on every host: the
# static libraries, their public headers under include/klovet/ and the CMake
# package config, as the component "development".
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KLOVET_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/klovet)
set(KLOVET_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/klovet)

# The public headers, relative to the source tree; each keeps its folder
# under include/klovet/, so a consumer writes #include "dosproc/drives.h" or
# #include <klovet/dosproc/drives.h>.
set(KLOVET_PUBLIC_HEADERS
    dosproc/copy_file.h
    dosproc/drives.h
    dosproc/registers.h
    dosproc/segment_bytes.h
    host/failure.h
    host/failure_number.h
    dos/registers.h)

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
