# Every text of src/ has its translation: lupdate runs over the sources into copies of the
# catalogues, and no entry of the copies may be left unfinished.
set(work ${BUILD_DIR}/translations/complete-check)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})
file(GLOB catalogues ${SOURCE_DIR}/translations/pondly_*.ts)
file(COPY ${catalogues} DESTINATION ${work})
foreach(ts IN LISTS catalogues)
  get_filename_component(name ${ts} NAME)
  set(options -locations none)
  if(name STREQUAL "pondly_en.ts")
    list(APPEND options -pluralonly)
  endif()
  execute_process(COMMAND ${LUPDATE} ${options} -extensions cpp,h ${SOURCE_DIR}/src -ts ${work}/${name}
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "lupdate failed on ${name}: ${err}")
  endif()
endforeach()
file(GLOB copies ${work}/pondly_*.ts)
execute_process(COMMAND ${PYTHON} ${SOURCE_DIR}/translations/fill.py --check ${copies}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Texts without a translation:\n${out}"
    "Run translations/update.sh, then translate what it still lists (translations/pending.tsv or Qt Linguist).")
endif()
file(REMOVE_RECURSE ${work})
