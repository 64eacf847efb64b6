# Tests of the automation hook and pondlyctl; included from this folder's CMakeLists.txt.
pondly_add_test(shell_automation
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_automation.cpp
  LIBS pondly_automation)
target_include_directories(shell_automation PRIVATE ${PROJECT_SOURCE_DIR}/tests)

# End to end: the app (or, until the app is built here, a stand-in host with the same
# hook and Store) on a private bus, driven with pondlyctl and raw signals. It uses the
# app's fixed snapshot path, hence the lock.
pondly_add_test(shell_automation_e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_automation_e2e.cpp
  LIBS Qt6::DBus)
target_compile_definitions(shell_automation_e2e PRIVATE PONDLY_VERSION="${PROJECT_VERSION}")
if(TARGET pondly)
  add_dependencies(shell_automation_e2e pondly pondlyctl)
else()
  add_executable(automation_host ${CMAKE_CURRENT_LIST_DIR}/automation_host.cpp)
  target_link_libraries(automation_host PRIVATE pondly_automation pondly_warnings)
  set_target_properties(automation_host PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(shell_automation_e2e PRIVATE PONDLY_E2E_HOST="$<TARGET_FILE:automation_host>")
  add_dependencies(shell_automation_e2e automation_host pondlyctl)
endif()
set_tests_properties(shell_automation_e2e PROPERTIES RESOURCE_LOCK pondly_snapshot)
