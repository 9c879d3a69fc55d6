# The never-run usage counter file beside the built program. It is copied
# only when no file is there, so a rebuild never resets the count of the
# program the developer has been running.
#
# Run as a script, it does that one copy:
#   cmake -DSOURCE=never-run-file -DDESTINATION=counter-file -P CounterFile.cmake
if(CMAKE_SCRIPT_MODE_FILE)
  if(NOT EXISTS "${DESTINATION}")
    file(COPY_FILE "${SOURCE}" "${DESTINATION}")
  endif()
  return()
endif()

add_custom_target(tulivo_counter_file ALL
  COMMAND ${CMAKE_COMMAND}
    -DSOURCE=${CMAKE_SOURCE_DIR}/resources/021rtlv.olx
    -DDESTINATION=$<TARGET_FILE_DIR:tulivo>/021rtlv.olx
    -P ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Placing a never-run usage counter file beside tulivo when there is none"
  VERBATIM)
add_dependencies(tulivo_counter_file tulivo)
