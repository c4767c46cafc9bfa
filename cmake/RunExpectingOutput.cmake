# ctest helper: runs the command RUN (its words separated by '|') and passes
# only when it exits with 0 and its output (standard output and error
# together) matches the regular expression EXPECT.
#   cmake -DRUN=program|arg -DEXPECT=regex -P RunExpectingOutput.cmake
string(REPLACE "|" ";" command "${RUN}")
execute_process(COMMAND ${command} RESULT_VARIABLE exit_code OUTPUT_VARIABLE output ERROR_VARIABLE output)
message("${output}")
if(NOT exit_code STREQUAL "0")
  message(FATAL_ERROR "the program ended with ${exit_code}")
endif()
if(NOT output MATCHES "${EXPECT}")
  message(FATAL_ERROR "the output does not match: ${EXPECT}")
endif()
