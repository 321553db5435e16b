# Compresses one file the way Debian wants documentation compressed: best
# compression, no name or time stamp inside, so the result is reproducible.
#
#   cmake -DGZIP=gzip -DINPUT=in -DOUTPUT=out.gz -P gzip.cmake
execute_process(COMMAND ${GZIP} -9nc ${INPUT} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "gzip ${INPUT} failed: ${status}")
endif()
