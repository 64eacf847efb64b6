# The manual pages render without a warning and cover every option the programs' --help
# lists; the manual pages, the Debian changelog and the metainfo's newest release all carry
# the project's version, so a version bump cannot leave one of them behind.
foreach(var SOURCE_DIR BIN_DIR VERSION GROFF)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
set(failures "")

foreach(program pondly pondlyctl)
  set(page ${SOURCE_DIR}/packaging/man/${program}.1)
  execute_process(COMMAND ${GROFF} -man -Tutf8 -ww -z ${page}
    RESULT_VARIABLE rc ERROR_VARIABLE warnings)
  if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
    string(APPEND failures "${program}.1 does not render cleanly (${rc}):\n${warnings}\n")
  endif()

  file(READ ${page} roff)
  string(REPLACE "\\-" "-" roff "${roff}")
  string(REPLACE "\\%" "" roff "${roff}")
  if(NOT "\n${roff}" MATCHES "\n\\.TH [A-Z]+ 1 [0-9-]+ \"Pondly ${VERSION}\"")
    string(APPEND failures "${program}.1: its .TH line does not name Pondly ${VERSION}\n")
  endif()

  execute_process(COMMAND ${BIN_DIR}/${program} --help
    RESULT_VARIABLE rc OUTPUT_VARIABLE help ERROR_VARIABLE help_err)
  if(NOT rc EQUAL 0)
    string(APPEND failures "${program} --help: ${rc} ${help_err}\n")
    continue()
  endif()
  string(REGEX MATCHALL "--[a-z][a-z-]*" options "${help}")
  list(REMOVE_DUPLICATES options)
  foreach(option IN LISTS options)
    string(FIND "${roff}" "${option}" at)
    if(at EQUAL -1)
      string(APPEND failures "${program}.1 does not document ${option}\n")
    endif()
  endforeach()
endforeach()

file(STRINGS ${SOURCE_DIR}/packaging/debian/changelog first LIMIT_COUNT 1)
if(NOT first MATCHES "^pondly \\(${VERSION}\\) ")
  string(APPEND failures "debian/changelog starts with \"${first}\", not version ${VERSION}\n")
endif()

file(READ ${SOURCE_DIR}/packaging/org.pondly.Pondly.metainfo.xml metainfo)
if(NOT metainfo MATCHES "<release version=\"([^\"]*)\"" OR NOT CMAKE_MATCH_1 STREQUAL VERSION)
  string(APPEND failures "the metainfo's newest release is \"${CMAKE_MATCH_1}\", not ${VERSION}\n")
endif()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
