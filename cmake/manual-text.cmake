# Renders the manual page as plain text (no bold, underline or colour), its
# lines ending in CR LF as a Windows text file's do.
#
#   cmake -DGROFF=groff -DINPUT=klovet.1 -DOUTPUT=klovet.txt -P manual-text.cmake
set(ENV{LC_ALL} C)
execute_process(COMMAND ${GROFF} -man -Tascii -P-cbou ${INPUT} OUTPUT_VARIABLE text
                RESULT_VARIABLE status ERROR_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "groff ${INPUT} failed: ${status}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
