# The fuzz targets by name, each built from fuzz/<name>.cpp; read by the fuzz
# build and by the tests that run the targets.
set(KLOVET_FUZZ_TARGET_NAMES
    byte_classes_fuzzer
    call_interrupt_fuzzer
    dos_name_fuzzer
    line_filter_fuzzer
    number_forms_fuzzer)
