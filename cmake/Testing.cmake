# GoogleTest, and mv_add_test() to declare a test executable.
#
#   mv_add_test(NAME <name> SOURCES <files...> [LIBS <libs...>]
#               [NEEDS_PLUGIN] [NEEDS_DISPLAY [AT_16_BITS_TOO]] [TIMEOUT <seconds>]
#               [LABELS <labels...>])
#
# Makes one gtest executable (linked with gtest_main and gmock, warnings of
# the project) in ${CMAKE_BINARY_DIR}/bin and registers it as ONE ctest test
# of the same name. The tests are not discovered one by one: in the windows
# build that would run every executable under wine at build time.
#
#   NEEDS_PLUGIN   builds the plug-in first; it lies beside the test, and its
#                  file name is given as the string MV_PLUGIN_FILE_NAME.
#   NEEDS_DISPLAY  runs the test under a private Xvfb (through wine in the
#                  windows build, qemu-user in the linux-arm64 one). Other
#                  tests get no X display at all.
#   AT_16_BITS_TOO the native build runs it a second time, as <name>_16bit,
#                  under an Xvfb of 16 bits a pixel.
#   TIMEOUT        seconds the test may run (default 60; four times that
#                  under qemu-user).
include_guard(GLOBAL)

get_filename_component(MV_SCRIPTS_DIR "${CMAKE_CURRENT_LIST_DIR}/../scripts" ABSOLUTE)

# Whether the tests run under an emulator of another processor (qemu-user in
# the linux-arm64 build), not wine.
if(NOT WIN32 AND CMAKE_CROSSCOMPILING_EMULATOR)
  set(MV_EMULATED 1)
else()
  set(MV_EMULATED 0)
endif()

if(WIN32)
  # Debian ships GoogleTest for Linux only: compile it from its sources with
  # the cross compiler, static like the rest. (Other processors' builds take
  # Debian's multiarch GoogleTest of theirs.)
  set(MV_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH
      "GoogleTest sources, compiled for cross builds")
  if(NOT EXISTS "${MV_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "No GoogleTest sources in ${MV_GOOGLETEST_SOURCE_DIR}: "
                        "install the googletest package (scripts/setup.sh)")
  endif()
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  add_subdirectory("${MV_GOOGLETEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest"
                   EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
endif()

function(mv_add_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "NEEDS_PLUGIN;NEEDS_DISPLAY;AT_16_BITS_TOO" "NAME;TIMEOUT"
                        "SOURCES;LIBS;LABELS")
  if(NOT arg_NAME OR NOT arg_SOURCES)
    message(FATAL_ERROR "mv_add_test: NAME and SOURCES are required")
  endif()
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "mv_add_test(${arg_NAME}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 60)
  endif()

  add_executable(${arg_NAME} ${arg_SOURCES})
  mv_warnings(${arg_NAME})
  target_link_libraries(${arg_NAME} PRIVATE ${arg_LIBS} GTest::gmock GTest::gtest_main)
  # Tests may look into any layer they link, and at their own helpers.
  target_include_directories(${arg_NAME} PRIVATE ${PROJECT_SOURCE_DIR})

  if(arg_NEEDS_PLUGIN)
    if(NOT TARGET ${PLUGIN_NAME})
      message(FATAL_ERROR "mv_add_test(${arg_NAME}): no plug-in target ${PLUGIN_NAME}")
    endif()
    add_dependencies(${arg_NAME} ${PLUGIN_NAME})
    target_compile_definitions(${arg_NAME} PRIVATE
      MV_PLUGIN_FILE_NAME="$<TARGET_FILE_NAME:${PLUGIN_NAME}>")
  endif()

  set(labels ${arg_LABELS})
  set(limit ${arg_TIMEOUT})
  if(arg_NEEDS_DISPLAY)
    list(APPEND labels display)
    if(WIN32)
      set(command "${MV_SCRIPTS_DIR}/xvfb-wine-run.sh" $<TARGET_FILE:${arg_NAME}>)
    else()
      set(command "${MV_SCRIPTS_DIR}/xvfb-run.sh" ${CMAKE_CROSSCOMPILING_EMULATOR}
                  $<TARGET_FILE:${arg_NAME}>)
    endif()
  else()
    # A target name as the command: ctest puts the toolchain's emulator (the
    # wine wrapper, qemu-user) in front of it in cross builds.
    set(command ${arg_NAME})
  endif()
  add_test(NAME ${arg_NAME} COMMAND ${command})

  if(MV_EMULATED)
    list(APPEND labels emulated)
    math(EXPR limit "${limit} * 4")
  endif()
  if(WIN32)
    list(APPEND labels wine)
    # The wrapper stops wine itself after MV_RUN_TIMEOUT; ctest's own limit
    # leaves room for making the prefix and waiting for the window lock.
    math(EXPR ctest_limit "${limit} + 60")
    set_tests_properties(${arg_NAME} PROPERTIES
      TIMEOUT ${ctest_limit}
      ENVIRONMENT "MV_RUN_TIMEOUT=${limit}")
    if(arg_NEEDS_DISPLAY)
      # Window runs take the wine prefix one at a time.
      set_tests_properties(${arg_NAME} PROPERTIES RESOURCE_LOCK wine_display)
    endif()
  else()
    set_tests_properties(${arg_NAME} PROPERTIES TIMEOUT ${limit})
    if(NOT arg_NEEDS_DISPLAY)
      # Native tests without NEEDS_DISPLAY do not see the caller's display
      # either, so they behave on a desktop as they do in CI.
      set_tests_properties(${arg_NAME} PROPERTIES
        ENVIRONMENT_MODIFICATION "DISPLAY=unset:;WAYLAND_DISPLAY=unset:")
    endif()
  endif()
  set_tests_properties(${arg_NAME} PROPERTIES
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}/bin"
    LABELS "${labels}")

  if(arg_AT_16_BITS_TOO AND arg_NEEDS_DISPLAY AND NOT CMAKE_CROSSCOMPILING)
    add_test(NAME ${arg_NAME}_16bit
             COMMAND "${MV_SCRIPTS_DIR}/xvfb-run.sh" --depth 16 $<TARGET_FILE:${arg_NAME}>)
    set_tests_properties(${arg_NAME}_16bit PROPERTIES
      TIMEOUT ${limit}
      WORKING_DIRECTORY "${CMAKE_BINARY_DIR}/bin"
      LABELS "${labels}")
  endif()
endfunction()
