# Run by CPack on the staged tree, after the install's strip: drop the compiler's .comment
# section from the programs as Debian's own packages do.
file(GLOB programs ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/*)
foreach(program IN LISTS programs)
  execute_process(COMMAND ${CPACK_PONDLY_STRIP} --remove-section=.comment ${program}
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "could not strip ${program}: ${rc}")
  endif()
endforeach()
