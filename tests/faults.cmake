# Fault injection: strace makes every I/O call of a run fail in turn, and the
# script checks after each that nothing was lost. Skipped (77) without strace.
add_test(NAME faults_inject
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/faults/inject.sh $<TARGET_FILE:klovet>)
set_tests_properties(faults_inject PROPERTIES LABELS faults SKIP_RETURN_CODE 77 TIMEOUT 600)
add_test(NAME faults_inject_no_backup
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/faults/inject.sh $<TARGET_FILE:klovet> --no-backup)
set_tests_properties(faults_inject_no_backup PROPERTIES LABELS faults SKIP_RETURN_CODE 77 TIMEOUT 600)
