# The fuzz targets under fuzz/, built with clang and libFuzzer in a build of
# their own, each run for a short fixed budget after replaying its committed
# regression inputs. Skipped with a message where clang's fuzzer runtime is
# missing. Longer runs: fuzz/run (see its header).
set(KLOVET_FUZZ_DIR ${PROJECT_SOURCE_DIR}/fuzz)
set(KLOVET_FUZZ_ENV FUZZ_BUILD_DIR=${CMAKE_BINARY_DIR}/fuzz)

add_test(NAME fuzz_build COMMAND ${KLOVET_FUZZ_DIR}/run --build)
set_tests_properties(fuzz_build PROPERTIES
  LABELS fuzz FIXTURES_SETUP fuzz_targets SKIP_RETURN_CODE 77 TIMEOUT 900
  ENVIRONMENT "${KLOVET_FUZZ_ENV}")

include(${KLOVET_FUZZ_DIR}/targets.cmake)
foreach(target ${KLOVET_FUZZ_TARGET_NAMES})
  add_test(NAME fuzz_${target} COMMAND ${KLOVET_FUZZ_DIR}/run --short ${target})
  set_tests_properties(fuzz_${target} PROPERTIES
    LABELS fuzz FIXTURES_REQUIRED fuzz_targets SKIP_RETURN_CODE 77 TIMEOUT 300
    ENVIRONMENT "${KLOVET_FUZZ_ENV}")
endforeach()
