# Shared build helpers: warnings, sanitizers, ccache, wx, tests, fuzzers, benchmarks.
find_package(GTest REQUIRED)
include(GoogleTest)
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
# Where `cmake --install` puts programs and data (bin/, etc/TAVR/<program>/, ...).
include(GNUInstallDirs)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

set(TAVR_SAN_FLAGS "")
if(TAVR_SANITIZE)
  set(TAVR_SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${TAVR_SAN_FLAGS})
  add_link_options(${TAVR_SAN_FLAGS})
endif()
if(TAVR_TSAN)
  if(TAVR_SANITIZE OR TAVR_FUZZ)
    message(FATAL_ERROR "TAVR_TSAN cannot be combined with TAVR_SANITIZE or TAVR_FUZZ")
  endif()
  set(TAVR_SAN_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
  add_compile_options(${TAVR_SAN_FLAGS})
  add_link_options(${TAVR_SAN_FLAGS})
endif()
# Every symbol is bound at start, so the relocation table can be read-only from then on
# (with relro), as Debian links the programs it ships.
add_link_options(LINKER:-z,relro LINKER:-z,now)

if(TAVR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TAVR_FUZZ needs clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Our own code builds warning-free.
function(tavr_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror
    $<$<CXX_COMPILER_ID:Clang>:-Wno-unused-private-field>)
endfunction()

# wxWidgets (GTK 3) as one imported target.
function(tavr_find_wx)
  if(NOT TARGET tavr::wx)
    find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base adv html richtext xml net)
    add_library(tavr_wx INTERFACE)
    target_include_directories(tavr_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
    target_compile_definitions(tavr_wx INTERFACE ${wxWidgets_DEFINITIONS})
    target_compile_options(tavr_wx INTERFACE ${wxWidgets_CXX_FLAGS})
    target_link_libraries(tavr_wx INTERFACE ${wxWidgets_LIBRARIES})
    add_library(tavr::wx ALIAS tavr_wx)
  endif()
endfunction()

# Precompiled wx headers for wx-heavy targets.
function(tavr_wx_pch target)
  target_precompile_headers(${target} PRIVATE <wx/wx.h>)
endfunction()

# Registers a GoogleTest executable with CTest under its labels: its kind, and each service
# its tests need beside it (a window test on the report database is gui and db).
#   tavr_gtest(NAME name LABEL unit|net|gui|db|sound [db|sound...] SOURCES ... LIBS ... [PROPERTIES ...])
function(tavr_gtest)
  cmake_parse_arguments(T "" "NAME" "LABEL;SOURCES;LIBS;PROPERTIES" ${ARGN})
  list(GET T_LABEL 0 kind)
  if(NOT T_SOURCES)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  tavr_warnings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${T_NAME} PRIVATE TAVR_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
                                               TAVR_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                               TAVR_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # A program may run its window tests through a wrapper (TAVR_GUI_TEST_WRAPPER, set around
  # its tavr_program call) that gives them a service they need, a private D-Bus session say.
  if(kind STREQUAL "gui" AND TAVR_GUI_TEST_WRAPPER)
    set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR ${TAVR_GUI_TEST_WRAPPER})
  endif()
  gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${kind} ENVIRONMENT "TZ=Europe/Moscow" ${T_PROPERTIES})
  # The discovery names the tests only when CTest runs; the labels past the kind go on them
  # then, from the list of names it leaves (read after the discovery's own script).
  list(LENGTH T_LABEL labels)
  if(labels GREATER 1)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_labels.cmake)
    file(WRITE ${script}
      "foreach(t IN LISTS ${T_NAME}_TESTS)\n  set_tests_properties(\"\${t}\" PROPERTIES LABELS \"${T_LABEL}\")\nendforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
  endif()
endfunction()

# Tests that play and capture through a real sound server (label sound) need the PulseAudio
# daemon of this build tree: a null sink whose monitor is the default source, so what is
# played can be captured again. The fixture starts it before the first of them and stops it
# after the last (scripts/pulse-test); they run one at a time, since they share the sink.
# They find the daemon at <build>/pulse/native.
function(tavr_pulse_fixture)
  get_property(done GLOBAL PROPERTY TAVR_PULSE_FIXTURE)
  if(done)
    return()
  endif()
  set_property(GLOBAL PROPERTY TAVR_PULSE_FIXTURE ON)
  add_test(NAME tavr_pulse_start COMMAND ${CMAKE_SOURCE_DIR}/scripts/pulse-test start ${CMAKE_BINARY_DIR}/pulse)
  add_test(NAME tavr_pulse_stop COMMAND ${CMAKE_SOURCE_DIR}/scripts/pulse-test stop ${CMAKE_BINARY_DIR}/pulse)
  set_tests_properties(tavr_pulse_start PROPERTIES FIXTURES_SETUP tavr_pulse LABELS sound TIMEOUT 60)
  set_tests_properties(tavr_pulse_stop PROPERTIES FIXTURES_CLEANUP tavr_pulse LABELS sound TIMEOUT 60)
endfunction()

# Window layout tests (label layout): one executable that opens the program's windows in
# both languages and checks them (testsupport/layout), run once on a screen of each size
# the programs must fit, each a private Xvfb of that size (scripts/xvfb-screen).
set(TAVR_LAYOUT_SCREENS 1024x768 1366x768)

# A test run on a private screen of each size given (scripts/xvfb-screen), bare and with a
# window manager: <PREFIX><screen><SUFFIX> and <PREFIX><screen>wm<SUFFIX>.
function(tavr_screen_tests)
  cmake_parse_arguments(S "" "PREFIX;SUFFIX;TIMEOUT" "SCREENS;COMMAND;LABELS;ENVIRONMENT" ${ARGN})
  foreach(screen ${S_SCREENS})
    foreach(wm "" wm)
      if(wm)
        set(wmopt --wm)
      else()
        set(wmopt)
      endif()
      set(test ${S_PREFIX}${screen}${wm}${S_SUFFIX})
      add_test(NAME ${test} COMMAND ${CMAKE_SOURCE_DIR}/scripts/xvfb-screen ${wmopt} ${screen} ${S_COMMAND})
      set_tests_properties(${test} PROPERTIES LABELS "${S_LABELS}" TIMEOUT ${S_TIMEOUT})
      if(S_ENVIRONMENT)
        set_tests_properties(${test} PROPERTIES ENVIRONMENT "${S_ENVIRONMENT}")
      endif()
    endforeach()
  endforeach()
endfunction()
# A program's process test (a script given the build folder, --enu for English, then ARGS)
# on every layout screen, bare and under a window manager, in both languages:
# tavr_process_tests(PREFIX SCRIPT [ARGS...]).
function(tavr_process_tests prefix script)
  foreach(lang rus enu)
    set(langopt)
    if(lang STREQUAL "enu")
      set(langopt --enu)
    endif()
    tavr_screen_tests(PREFIX ${prefix} SUFFIX _${lang} SCREENS ${TAVR_LAYOUT_SCREENS}
                      COMMAND ${script} ${CMAKE_BINARY_DIR} ${langopt} ${ARGN} LABELS gui TIMEOUT 240)
  endforeach()
endfunction()
# A process test NAME_1366x768wm: SCRIPT BUILD_DIR ARGS... on one screen under a window
# manager: tavr_wm_process_test(NAME SCRIPT [ARGS...]).
function(tavr_wm_process_test name script)
  add_test(NAME ${name}_1366x768wm COMMAND ${CMAKE_SOURCE_DIR}/scripts/xvfb-screen --wm 1366x768
                                           ${script} ${CMAKE_BINARY_DIR} ${ARGN})
  set_tests_properties(${name}_1366x768wm PROPERTIES LABELS gui TIMEOUT 240)
endfunction()
# A device tool ended in each way a window program ends (the window manager's close, SIGTERM,
# its box's OK, a close just before its link gives up) while its link connects to a silent
# unit: on one screen, bare and under a window manager, in the program's first language (the
# ends do not depend on the words). HUSHED: also at work with the stand-in unit when it falls
# silent (its close, the window manager's, SIGTERM, the loss's box), under the window
# manager only: tavr_end_tests(TOOL [HUSHED]).
function(tavr_end_tests tool)
  cmake_parse_arguments(E "HUSHED" "" "" ${ARGN})
  set(script ${CMAKE_SOURCE_DIR}/libs/devtools/tests/process/ends-in-every-state)
  foreach(end wm term box late)
    tavr_screen_tests(PREFIX ${tool}_process_ends_${end}_ SUFFIX "" SCREENS 1366x768
                      COMMAND ${script} ${CMAKE_BINARY_DIR} ${tool} ${end} LABELS gui TIMEOUT 240)
  endforeach()
  if(E_HUSHED)
    foreach(end wm term box)
      tavr_wm_process_test(${tool}_process_ends_hushed_${end} ${script} --hushed ${tool} ${end})
    endforeach()
  endif()
endfunction()
# A programmer's unattended run ended in each way a window program ends (its Quit, the window
# manager's close, SIGTERM, the unit falling silent) while it loads the stand-in unit: on one
# screen under a window manager, in the program's first language: tavr_mid_load_end_tests(TOOL).
function(tavr_mid_load_end_tests tool)
  foreach(end close wm term box)
    tavr_wm_process_test(${tool}_process_ends_mid_load_${end}
                         ${CMAKE_SOURCE_DIR}/libs/devtools/tests/process/ends-mid-load ${tool} ${end})
  endforeach()
endfunction()
# The configurator ended in each way (its Close, the window manager's close, SIGTERM) while a
# save waits for the unit's confirmation, the unit having done the write and lost its answer
# or never done it: on one screen under a window manager: tavr_mid_save_end_tests().
function(tavr_mid_save_end_tests)
  foreach(end close wm term)
    foreach(writes lost silent)
      tavr_wm_process_test(Tessarine_process_ends_mid_save_${end}_${writes}
                           ${CMAKE_SOURCE_DIR}/libs/devtools/tests/process/ends-mid-save ${end} ${writes})
    endforeach()
  endforeach()
endfunction()
# A V7 tool at work straight at the stand-in unit when a neighbour that relayed the unit's
# datagrams stops: no loss told, the job goes on (needs root for the capture on lo); on one
# screen, bare and under a window manager, in both languages: tavr_neighbour_tests(TOOL).
function(tavr_neighbour_tests tool)
  foreach(lang rus enu)
    set(langopt)
    if(lang STREQUAL "enu")
      set(langopt --enu)
    endif()
    tavr_screen_tests(PREFIX ${tool}_process_neighbour_stops_ SUFFIX _${lang} SCREENS 1366x768
                      COMMAND ${CMAKE_SOURCE_DIR}/libs/unitlink/tests/process/v7-neighbour-stops ${CMAKE_BINARY_DIR}
                              ${langopt} ${tool} LABELS gui TIMEOUT 240)
  endforeach()
endfunction()
function(tavr_layout_test name)
  cmake_parse_arguments(L "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT L_LABELS)
    set(L_LABELS layout)
  endif()
  add_executable(${name} ${L_SOURCES})
  tavr_warnings(${name})
  target_link_libraries(${name} PRIVATE ${L_LIBS} tavr_testsupport_ui GTest::gtest GTest::gmock GTest::gtest_main
                                        Threads::Threads)
  target_compile_definitions(${name} PRIVATE TAVR_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
                                             TAVR_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             TAVR_BINARY_DIR="${CMAKE_BINARY_DIR}")
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  # One process per screen, language (TAVR_LAYOUT_LANG, see tavrlayout::Languages) and
  # window manager: a program's application object runs once per process. Each screen is
  # checked bare and with a window manager (openbox), which places and decorates windows.
  foreach(screen ${TAVR_LAYOUT_SCREENS})
    foreach(wm "" wm)
      if(wm)
        set(suffix "_wm")
        set(wmopt --wm)
      else()
        set(suffix "")
        set(wmopt)
      endif()
      foreach(lang rus enu)
        add_test(NAME ${name}_${screen}${suffix}_${lang}
                 COMMAND ${CMAKE_SOURCE_DIR}/scripts/xvfb-screen ${wmopt} ${screen} $<TARGET_FILE:${name}>)
        set_tests_properties(${name}_${screen}${suffix}_${lang} PROPERTIES LABELS "${L_LABELS}" TIMEOUT 300
          ENVIRONMENT "TZ=Europe/Moscow;TAVR_LAYOUT_LANG=${lang};TAVR_LAYOUT_SHOTS=${CMAKE_BINARY_DIR}/screenshots/layout")
      endforeach()
    endforeach()
  endforeach()
endfunction()

# The test folders of a library or program: tests/*.cpp (unit), tests/net/*.cpp (net),
# tests/gui/*.cpp (gui), tests/layout/*.cpp (layout, see tavr_layout_test), tests/db/*.cpp
# (db), tests/sound/*.cpp (sound: through PulseAudio, see tavr_pulse_fixture);
# tests/support/*.cpp is linked into all of them. Windows that need the report database
# live in tests/gui/db/ (<prefix>_gui_db_tests) and tests/layout/db/, and carry the label
# db beside their own, so a run without the database (ctest -LE db) leaves them out
# (scripts/tests/tree fails on a test that reaches a service outside its folder).
function(tavr_test_folders prefix)
  cmake_parse_arguments(T "" "" "LIBS;GUILIBS" ${ARGN})
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/*.cpp)
  file(GLOB layout CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/layout/*.cpp)
  file(GLOB layoutdb CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/layout/db/*.cpp)
  if((layout OR layoutdb) AND NOT TAVR_LIBS_ONLY AND TARGET tavr_testsupport_ui)
    set(labels layout)
    if(layoutdb)
      list(APPEND labels db)
    endif()
    tavr_layout_test(${prefix}_layout_tests SOURCES ${layout} ${layoutdb} ${support} LIBS ${T_LIBS} ${T_GUILIBS}
                     LABELS ${labels})
  endif()
  foreach(kind unit net gui db sound gui/db)
    # The libraries-only build (sanitizers, fuzzers) has no windows.
    if(kind MATCHES "^gui" AND TAVR_LIBS_ONLY)
      continue()
    endif()
    if(kind STREQUAL "unit")
      file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
      set(name ${prefix}_tests)
    else()
      file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/${kind}/*.cpp)
      string(REPLACE "/" "_" n ${kind})
      set(name ${prefix}_${n}_tests)
    endif()
    string(REPLACE "/" ";" labels ${kind})
    set(libs ${T_LIBS})
    if(kind MATCHES "^gui")
      list(APPEND libs ${T_GUILIBS})
    endif()
    set(props)
    if(kind STREQUAL "sound")
      tavr_pulse_fixture()
      set(props FIXTURES_REQUIRED tavr_pulse RESOURCE_LOCK tavr_pulse)
    endif()
    if(srcs)
      tavr_gtest(NAME ${name} LABEL ${labels} SOURCES ${srcs} ${support} LIBS ${libs} PROPERTIES ${props})
      target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    endif()
  endforeach()
endfunction()

# One libFuzzer target per fuzz/<name>.cpp; seeds in fuzz/corpus/<name>/.
# Each runs a bounded number of iterations as a CTest test labelled fuzz.
function(tavr_fuzzers)
  cmake_parse_arguments(F "" "" "LIBS" ${ARGN})
  if(NOT TAVR_FUZZ)
    return()
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*.cpp)
  foreach(src ${srcs})
    get_filename_component(n ${src} NAME_WE)
    set(t fuzz_${n})
    add_executable(${t} ${src})
    tavr_warnings(${t})
    target_link_libraries(${t} PRIVATE ${F_LIBS})
    target_link_options(${t} PRIVATE -fsanitize=fuzzer)
    set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${n})
    set(work ${CMAKE_CURRENT_BINARY_DIR}/fuzz-work/${n})
    add_test(NAME ${t}
      COMMAND ${CMAKE_COMMAND} -E env TZ=Europe/Moscow HOME=${CMAKE_CURRENT_BINARY_DIR}/fuzz-home
              ${CMAKE_SOURCE_DIR}/scripts/run-fuzzer $<TARGET_FILE:${t}> ${corpus} ${work})
    set_tests_properties(${t} PROPERTIES LABELS fuzz TIMEOUT 300)
  endforeach()
endfunction()

# One Google Benchmark executable per bench folder; built, never run by the tests.
function(tavr_benchmarks prefix)
  cmake_parse_arguments(B "" "" "LIBS" ${ARGN})
  if(NOT TAVR_BENCH OR TAVR_SANITIZE OR TAVR_TSAN OR TAVR_FUZZ)
    return()
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench/*.cpp)
  if(srcs)
    find_package(benchmark REQUIRED)
    add_executable(${prefix}_bench ${srcs})
    tavr_warnings(${prefix}_bench)
    target_link_libraries(${prefix}_bench PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  endif()
endfunction()

# A program folder: src/ becomes the static library <name>_lib, app/ the executable,
# tests/ the test executables that link the library.
#   tavr_program(NAME Fennor LIBS tavr_core_ui tavr_model [WX])
function(tavr_program)
  cmake_parse_arguments(P "WX" "NAME" "LIBS" ${ARGN})
  file(GLOB_RECURSE lib_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  file(GLOB app_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/app/*.cpp)
  if(NOT lib_srcs AND NOT app_srcs)
    return()
  endif()
  if(NOT lib_srcs)
    message(FATAL_ERROR "${P_NAME}: everything but main() belongs in src/")
  endif()
  # Libraries that are not built yet (an empty layer) are left out of the link.
  set(libs)
  foreach(l ${P_LIBS})
    if(TARGET ${l})
      list(APPEND libs ${l})
    endif()
  endforeach()
  set(P_LIBS ${libs})
  set(lib ${P_NAME}_lib)
  add_library(${lib} STATIC ${lib_srcs})
  tavr_warnings(${lib})
  target_include_directories(${lib} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${lib} PUBLIC ${P_LIBS} Threads::Threads)
  if(P_WX)
    tavr_find_wx()
    target_link_libraries(${lib} PUBLIC tavr::wx)
    tavr_wx_pch(${lib})
  endif()
  # The libraries-only build (sanitizers, fuzzers) takes a program for its fuzz targets
  # alone: its library and fuzzers, no executable, tests or benchmarks.
  if(TAVR_LIBS_ONLY)
    # The main build (gcc) keeps the program warning-free; a warning only clang gives must
    # not keep the program's readers from being fuzzed.
    target_compile_options(${lib} PRIVATE -Wno-error)
    tavr_fuzzers(LIBS ${lib})
    return()
  endif()
  if(app_srcs)
    add_executable(${P_NAME} ${app_srcs})
    tavr_warnings(${P_NAME})
    target_link_libraries(${P_NAME} PRIVATE ${lib})
    # Programs are found by name on PATH: they go to the one folder of programs.
    install(TARGETS ${P_NAME} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
  # Programs on the core library get the shared test support too.
  set(test_libs ${lib})
  if(TARGET tavr_testsupport AND (tavr_core IN_LIST P_LIBS OR tavr_core_ui IN_LIST P_LIBS OR tavr_model IN_LIST P_LIBS))
    list(APPEND test_libs tavr_testsupport)
  elseif(TARGET tavr_testsupport_headers)
    # The others (the form generator, the viewer) take the headers alone.
    list(APPEND test_libs tavr_testsupport_headers)
  endif()
  tavr_test_folders(${P_NAME} LIBS ${test_libs})
  tavr_benchmarks(${P_NAME} LIBS ${lib})
  tavr_fuzzers(LIBS ${lib})
endfunction()
