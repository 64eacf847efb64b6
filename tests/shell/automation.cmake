# Tests of the automation hook and pondlyctl; included from this folder's CMakeLists.txt.
pondly_add_test(shell_automation
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_automation.cpp
  LIBS pondly_automation)
target_include_directories(shell_automation PRIVATE ${PROJECT_SOURCE_DIR}/tests)
