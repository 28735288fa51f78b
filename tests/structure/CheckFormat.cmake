# Fails, naming the files, when a source file differs from what clang-format makes of it.
file(GLOB_RECURSE files "${ROOT}/src/*.cpp" "${ROOT}/src/*.h" "${ROOT}/tests/*.cpp" "${ROOT}/tests/*.h"
     "${ROOT}/bench/*.cpp" "${ROOT}/bench/*.h")
execute_process(COMMAND "${CLANG_FORMAT}" --dry-run --Werror ${files} RESULT_VARIABLE rc OUTPUT_QUIET
                ERROR_VARIABLE report)
if(NOT rc EQUAL 0)
  string(REGEX MATCHALL "[^\n]*: error:" places "${report}")
  set(unformatted "")
  foreach(p IN LISTS places)
    string(REGEX REPLACE ":[0-9]+:[0-9]+: error:$" "" f "${p}")
    list(APPEND unformatted "${f}")
  endforeach()
  list(REMOVE_DUPLICATES unformatted)
  list(JOIN unformatted "\n  " shown)
  message(FATAL_ERROR "Not formatted as clang-format -i would:\n  ${shown}")
endif()
