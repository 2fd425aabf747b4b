# Builds each probe target; passes when every build fails on the header its probe names.
foreach(check ${CHECKS})
  string(REPLACE "=" ";" parts "${check}")
  list(GET parts 0 target)
  list(GET parts 1 header)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result EQUAL 0)
    message(FATAL_ERROR "${target} compiled: the layering lets it reach ${header}")
  endif()
  # gcc says "<header>: No such file or directory", clang "'<header>' file not found".
  string(FIND "${output}" "${header}: No such file or directory" missing)
  string(FIND "${output}" "'${header}' file not found" missingForClang)
  if(missing EQUAL -1 AND missingForClang EQUAL -1)
    message(FATAL_ERROR "${target} failed for another reason than ${header}:\n${output}")
  endif()
  message(STATUS "${target}: ${header} is out of reach")
endforeach()
