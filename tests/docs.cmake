# The documentation's examples: each one in the README, the pages under docs/
# and the manual page is run and its output compared with the one shown.
add_test(NAME docs_examples
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/docs/examples.sh $<TARGET_FILE:klovet>
                 ${PROJECT_SOURCE_DIR})
set_tests_properties(docs_examples PROPERTIES LABELS docs TIMEOUT 120)
