# Installs the build into a fresh prefix and checks the layout a desktop expects.
set(prefix ${BUILD_DIR}/install-layout-test)
file(REMOVE_RECURSE ${prefix})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()

set(expected
  bin/pondly
  bin/pondlyctl
  share/applications/org.pondly.Pondly.desktop
  share/metainfo/org.pondly.Pondly.metainfo.xml
  share/icons/hicolor/scalable/apps/org.pondly.Pondly.svg
  share/man/man1/pondly.1.gz
  share/man/man1/pondlyctl.1.gz
  share/doc/pondly/copyright
  share/doc/pondly/changelog.gz)
foreach(size 16 22 24 32 48 64 128 256 512)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/org.pondly.Pondly.png)
endforeach()
# Every question file of the tree; that each subject has one is the shipped-bank test's.
file(GLOB bank RELATIVE ${SOURCE_DIR}/resources/questions ${SOURCE_DIR}/resources/questions/*.json)
if(NOT bank)
  message(FATAL_ERROR "no question files in ${SOURCE_DIR}/resources/questions")
endif()
foreach(file IN LISTS bank)
  list(APPEND expected share/pondly/questions/${file})
endforeach()
foreach(language de fr en)
  list(APPEND expected share/pondly/translations/pondly_${language}.qm)
endforeach()
foreach(path IN LISTS expected)
  if(NOT EXISTS ${prefix}/${path})
    message(FATAL_ERROR "missing after install: ${path}")
  endif()
endforeach()

# The installed binary stands alone: no library of ours beside it.
execute_process(COMMAND ${prefix}/bin/pondly --version RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^Pondly [0-9]")
  message(FATAL_ERROR "installed pondly --version: ${rc} ${out}")
endif()
# ... and finds its catalogues beside it.
execute_process(COMMAND ${CMAKE_COMMAND} -E env LANGUAGE=de ${prefix}/bin/pondly --help
  RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "Mit pondlyctl steuerst du")
  message(FATAL_ERROR "installed pondly --help under LANGUAGE=de: ${rc} ${out}")
endif()
file(REMOVE_RECURSE ${prefix})
