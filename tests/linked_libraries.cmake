# Fails when PROGRAM names a shared library outside ALLOWED: the dynamic
# loader maps and resolves every library a program names before main, so a
# library that only some commands use is opened with dlopen when first
# needed, never named at link time.
#   cmake -DREADELF=readelf -DPROGRAM=path -DALLOWED="libc.so.6;..." -P linked_libraries.cmake
# ALLOWED holds sonames, each a regular expression matched whole.
execute_process(COMMAND ${READELF} -d ${PROGRAM}
  OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${READELF} -d ${PROGRAM} failed")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]*\\]" lines "${dynamic}")
if(NOT lines)
  message(FATAL_ERROR "${PROGRAM} names no shared library at all: is it the program?")
endif()
set(extra)
foreach(line ${lines})
  string(REGEX REPLACE ".*\\[([^]]*)\\]$" "\\1" soname "${line}")
  set(known OFF)
  foreach(allowed ${ALLOWED})
    if(soname MATCHES "^${allowed}$")
      set(known ON)
    endif()
  endforeach()
  if(NOT known)
    list(APPEND extra ${soname})
  endif()
endforeach()
if(extra)
  message(FATAL_ERROR "${PROGRAM} is linked with ${extra} beyond ${ALLOWED}; "
    "load it with dlopen where it is first needed")
endif()
