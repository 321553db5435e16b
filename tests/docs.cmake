# The documentation: each example in the README, the pages under docs/ and
# the manual page is run and its output compared with the one shown, and
# each link between the pages leads to a file and a heading.
add_test(NAME docs_examples
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/docs/examples.sh $<TARGET_FILE:klovet>
                 ${PROJECT_SOURCE_DIR})
add_test(NAME docs_links COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/docs/links.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(docs_examples docs_links PROPERTIES LABELS docs TIMEOUT 120)
