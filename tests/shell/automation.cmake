# Tests of the automation hook and pondlyctl; included from this folder's CMakeLists.txt.
pondly_add_test(shell_automation
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_automation.cpp ${CMAKE_CURRENT_LIST_DIR}/automation_root.cpp
  LIBS pondly_automation)
target_include_directories(shell_automation PRIVATE ${PROJECT_SOURCE_DIR}/tests)

# End to end: the real app on a private bus, driven with pondlyctl and raw signals. It uses
# the app's fixed snapshot path, hence the lock.
pondly_add_test(shell_automation_e2e SNAPSHOT
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_automation_e2e.cpp
  LIBS Qt6::DBus)
target_compile_definitions(shell_automation_e2e PRIVATE PONDLY_VERSION="${PROJECT_VERSION}")
target_include_directories(shell_automation_e2e PRIVATE ${PROJECT_SOURCE_DIR}/tests)
add_dependencies(shell_automation_e2e pondly pondlyctl)
