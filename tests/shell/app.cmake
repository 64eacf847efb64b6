# Tests of the application shell (entry, tray item, panel, single instance, updates, packaging).
set(_here ${CMAKE_CURRENT_LIST_DIR})

foreach(t panelplacement updatefeed updatecontroller trayitem traytooltip platformchoice singleinstance)
  pondly_add_test(shell_${t} SOURCES ${_here}/tst_${t}.cpp LIBS pondly_shell)
  target_include_directories(shell_${t} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
endforeach()
pondly_add_test(shell_panel SOURCES ${_here}/tst_panel.cpp LIBS pondly_shell GUI)
pondly_add_test(shell_historyexportfile SOURCES ${_here}/tst_historyexportfile.cpp LIBS pondly_shell GUI)
pondly_add_test(shell_quitprompt SOURCES ${_here}/tst_quitprompt.cpp LIBS pondly_shell pondly_l10n GUI)
add_dependencies(shell_quitprompt pondly_translations pondly_translations_en)
target_include_directories(shell_historyexportfile PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_include_directories(shell_panel PRIVATE ${PROJECT_SOURCE_DIR}/tests)
# Starts the real build/bin/pondly.
add_dependencies(shell_singleinstance pondly)
pondly_add_test(shell_datafolder SOURCES ${_here}/tst_datafolder.cpp LIBS Qt6::Core)
add_dependencies(shell_datafolder pondly)

add_test(NAME shell_metainfo
  COMMAND appstreamcli validate --no-net ${PROJECT_SOURCE_DIR}/packaging/org.pondly.Pondly.metainfo.xml)
add_test(NAME shell_desktopfile
  COMMAND desktop-file-validate ${PROJECT_SOURCE_DIR}/packaging/org.pondly.Pondly.desktop)
find_program(PONDLY_GROFF groff REQUIRED)
add_test(NAME shell_packaging_docs
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DBIN_DIR=${CMAKE_BINARY_DIR}/bin
    -DVERSION=${PROJECT_VERSION} -DGROFF=${PONDLY_GROFF} -P ${_here}/packaging_docs.cmake)
add_test(NAME shell_install_layout
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -P ${_here}/install_layout.cmake)
# The tray host watcher, against a StatusNotifierWatcher of the test's own on a private bus.
pondly_add_test(shell_trayhostwatcher SOURCES ${_here}/tst_trayhostwatcher.cpp LIBS pondly_shell GUI)
target_include_directories(shell_trayhostwatcher PRIVATE ${PROJECT_SOURCE_DIR}/tests)
# The reminder's notification, against a notification server of the test's own on a private bus.
pondly_add_test(shell_reminder_notification SOURCES ${_here}/tst_reminder_notification.cpp LIBS pondly_shell GUI)
target_include_directories(shell_reminder_notification PRIVATE ${PROJECT_SOURCE_DIR}/tests)

# The hand-off of the real app on a real X server, with a fake xdg-open and the real clipboard.
pondly_add_test(shell_handoff_e2e SNAPSHOT SOURCES ${_here}/tst_handoff_e2e.cpp LIBS pondly_engine)
target_include_directories(shell_handoff_e2e PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(shell_handoff_e2e PRIVATE PONDLY_CHAT_URL="${PONDLY_CHAT_URL}")
# Whether a clipboard manager runs is asked of the X server directly.
find_path(PONDLY_XCB_INCLUDE_DIR xcb/xcb.h)
find_library(PONDLY_XCB_LIBRARY xcb REQUIRED)
target_include_directories(shell_handoff_e2e PRIVATE ${PONDLY_XCB_INCLUDE_DIR})
target_link_libraries(shell_handoff_e2e PRIVATE ${PONDLY_XCB_LIBRARY})
add_dependencies(shell_handoff_e2e pondly pondlyctl)

# A half-typed answer across Quit, SIGTERM and a crash of the real app on a real X server.
pondly_add_test(shell_draft_e2e SNAPSHOT SOURCES ${_here}/tst_draft_e2e.cpp LIBS pondly_engine)
target_include_directories(shell_draft_e2e PRIVATE ${PROJECT_SOURCE_DIR}/tests)
add_dependencies(shell_draft_e2e pondly pondlyctl)

# The tray item with real hosts: the real app, a StatusNotifierWatcher of the test's own on a
# private bus, and trayer on an X server of its own (its tray would reach other tests' apps).
add_executable(shell_trayhosts ${_here}/tst_trayhosts.cpp)
target_link_libraries(shell_trayhosts PRIVATE Qt6::Gui Qt6::DBus Qt6::Test pondly_warnings)
target_compile_definitions(shell_trayhosts PRIVATE PONDLY_BUILD_DIR="${PROJECT_BINARY_DIR}"
  PONDLY_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
target_include_directories(shell_trayhosts PRIVATE ${PROJECT_SOURCE_DIR}/tests)
set_target_properties(shell_trayhosts PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_dependencies(shell_trayhosts pondly)
set(_own_x xvfb-run -a -s "-screen 0 1280x800x24")
add_test(NAME shell_trayhosts
  COMMAND ${_own_x} $<TARGET_FILE:shell_trayhosts> statusNotifierComesAndGoes xembedTrayComesAndGoes
    xembedTrayAfterAStatusNotifierHost)
add_test(NAME shell_tray_menu_screenshot COMMAND ${_own_x} $<TARGET_FILE:shell_trayhosts> trayMenuScreenshot)
set_tests_properties(shell_trayhosts shell_tray_menu_screenshot PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=xcb" TIMEOUT 300)
set_tests_properties(shell_tray_menu_screenshot PROPERTIES LABELS screenshots)

# The panel through AT-SPI, as a screen reader reads and drives it; the system's python,
# which has pyatspi. Its own X server and bus, with the accessibility bus on it.
add_test(NAME shell_screenreader
  COMMAND ${_own_x} dbus-run-session --config-file=${PROJECT_SOURCE_DIR}/tests/support/session-bus.conf -- /usr/bin/python3 ${_here}/atspi_screenreader.py ${PROJECT_BINARY_DIR})
set_tests_properties(shell_screenreader PROPERTIES TIMEOUT 300)

# The app of a normal build knows none of make bench's options: the probe is not shipped.
if(NOT PONDLY_BUILD_BENCH)
  add_test(NAME shell_no_bench_probe COMMAND $<TARGET_FILE:pondly> --bench-first-paint)
  set(_no_probe ${CMAKE_CURRENT_BINARY_DIR}/no_bench_probe)
  set_tests_properties(shell_no_bench_probe PROPERTIES TIMEOUT 30
    PASS_REGULAR_EXPRESSION "Unknown option 'bench-first-paint'"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C;LANGUAGE=C;XDG_DATA_HOME=${_no_probe}/data;XDG_CONFIG_HOME=${_no_probe}/config;XDG_RUNTIME_DIR=${_no_probe}/run")
endif()
# How a session ends the real app: signals and a lost X server while a write runs.
pondly_add_test(shell_session_end_e2e SNAPSHOT SOURCES ${_here}/tst_session_end_e2e.cpp LIBS pondly_model)
target_include_directories(shell_session_end_e2e PRIVATE ${PROJECT_SOURCE_DIR}/tests)
add_dependencies(shell_session_end_e2e pondly pondlyctl)
# Pondly's windows as a window manager sees them: on the X server the tests run under, through
# xprop and a close message of the test's own. It skips without one.
find_path(PONDLY_XCB_INCLUDE_DIR xcb/xcb.h)
find_library(PONDLY_XCB_LIBRARY xcb)
if(PONDLY_XCB_INCLUDE_DIR AND PONDLY_XCB_LIBRARY)
  pondly_add_test(shell_window SOURCES ${_here}/tst_window.cpp LIBS pondly_shell ${PONDLY_XCB_LIBRARY} GUI)
  target_include_directories(shell_window PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PONDLY_XCB_INCLUDE_DIR})
  set_tests_properties(shell_window PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb")
  # Its windows are called "Pondly" on the X server the hand-off test looks for its app's by that name.
  set_tests_properties(shell_window PROPERTIES RESOURCE_LOCK pondly_window_name)
  set_tests_properties(shell_handoff_e2e shell_draft_e2e PROPERTIES RESOURCE_LOCK "pondly_snapshot;pondly_window_name")
  add_dependencies(shell_window pondly)
endif()
# Two real apps, each with its home and bus, syncing through one local folder.
pondly_add_test(shell_sync_e2e SNAPSHOT SOURCES ${_here}/tst_sync_e2e.cpp LIBS Qt6::Core)
target_include_directories(shell_sync_e2e PRIVATE ${PROJECT_SOURCE_DIR}/tests)
add_dependencies(shell_sync_e2e pondly pondlyctl)

# The grader against a fake model server on loopback, through Qt Network, with the panel.
pondly_add_test(shell_grader_server SOURCES ${_here}/tst_grader_server.cpp LIBS pondly_shell GUI)
target_include_directories(shell_grader_server PRIVATE ${PROJECT_SOURCE_DIR}/tests)
# The API key in gnome-keyring-daemon on a bus of the test's own, through QtKeychain.
pondly_add_test(shell_secretstore SOURCES ${_here}/tst_secretstore.cpp LIBS pondly_shell)
target_include_directories(shell_secretstore PRIVATE ${PROJECT_SOURCE_DIR}/tests)
# The verdict from a model with the real app and a fake model server on loopback.
pondly_add_test(shell_grader_e2e SNAPSHOT SOURCES ${_here}/tst_grader_e2e.cpp LIBS pondly_engine)
target_include_directories(shell_grader_e2e PRIVATE ${PROJECT_SOURCE_DIR}/tests)
add_dependencies(shell_grader_e2e pondly pondlyctl)
# The verdict from a model with the real app, typed, pressed and confirmed through AT-SPI.
add_test(NAME shell_grade_atspi
  COMMAND ${_own_x} dbus-run-session -- /usr/bin/python3 ${_here}/atspi_grade.py ${PROJECT_BINARY_DIR})
set_tests_properties(shell_grade_atspi PROPERTIES TIMEOUT 300)
