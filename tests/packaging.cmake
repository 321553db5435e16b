# Packaging: the installed copy with a consumer project built against it (and
# against the source tree through add_subdirectory()), the
# manual page, what configure says of a missing library, and the Debian
# package. The first and the last share the build tree's install step, so
# they run one at a time; cpack first brings the build tree up to date, so it
# runs alone. Skipped (77) with a message where a tool they need
# is missing, outside CI.
set(KLOVET_PACKAGING_DIR ${CMAKE_CURRENT_SOURCE_DIR}/packaging)

add_test(NAME packaging_consumer
         COMMAND bash ${KLOVET_PACKAGING_DIR}/consumer.sh ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR}
                 ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION})
add_test(NAME packaging_version
         COMMAND bash ${KLOVET_PACKAGING_DIR}/version.sh $<TARGET_FILE:klovet> ${CMAKE_BINARY_DIR}
                 ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION})
add_test(NAME packaging_man_page
         COMMAND bash ${KLOVET_PACKAGING_DIR}/man_page.sh ${PROJECT_SOURCE_DIR})
add_test(NAME packaging_configure
         COMMAND bash ${KLOVET_PACKAGING_DIR}/configure.sh ${CMAKE_COMMAND} ${PROJECT_SOURCE_DIR})
add_test(NAME packaging_deb
         COMMAND bash ${KLOVET_PACKAGING_DIR}/deb.sh ${CMAKE_CPACK_COMMAND} ${CMAKE_BINARY_DIR}
                 ${PROJECT_VERSION})
set_tests_properties(packaging_consumer packaging_version packaging_man_page packaging_configure
                     packaging_deb
  PROPERTIES LABELS packaging SKIP_RETURN_CODE 77 TIMEOUT 300)
set_tests_properties(packaging_consumer PROPERTIES RESOURCE_LOCK klovet_install)
set_tests_properties(packaging_deb PROPERTIES RESOURCE_LOCK klovet_install RUN_SERIAL TRUE)
