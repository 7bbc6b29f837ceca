# Common compile options for our own code.
add_library(orv_options INTERFACE)
target_include_directories(orv_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(orv_options INTERFACE
  -Wall -Wextra -Wpedantic -Werror
  # Virtual handlers of the component model routinely ignore some of their arguments.
  -Wno-unused-parameter)
# Tests, benchmarks and generators find fixtures and data through ORV_SOURCE_DIR, a string that names
# the checkout's root. Only one small object holds the path, so that no other object depends on where
# the tree lies (ccache then shares them between checkouts).
add_library(orv_source_dir STATIC ${PROJECT_SOURCE_DIR}/cmake/source_dir/SourceDir.cpp)
target_compile_definitions(orv_source_dir PRIVATE ORV_SOURCE_DIR_PATH="${PROJECT_SOURCE_DIR}")
target_compile_definitions(orv_source_dir INTERFACE ORV_SOURCE_DIR=orv_source_dir_path)
target_compile_options(orv_source_dir INTERFACE -include ${PROJECT_SOURCE_DIR}/cmake/source_dir/SourceDir.h)
if(ORV_FUZZ_COVERAGE)
  target_compile_options(orv_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
if(ORV_SANITIZE)
  target_compile_options(orv_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(orv_options INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

# orv_embed(<target> <files>...)
#
# Each file becomes <build folder>/embedded/<file name>.inc, the body of a byte array that a source
# of the target includes ("UMain.form.inc"); the source writes the array and its terminating zero.
# Form descriptions are kept this way: a text file beside their unit, carried inside the program.
function(orv_embed target)
  foreach(file IN LISTS ARGN)
    get_filename_component(file_name ${file} NAME)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded/${file_name}.inc)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DIN=${file} -DOUT=${out} -P ${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake
      DEPENDS ${file} ${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake
      COMMENT "Embedding ${file_name}"
      VERBATIM)
    target_sources(${target} PRIVATE ${out})
  endforeach()
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/embedded)
endfunction()

function(orv_unity target)
  if(ORV_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ORV_UNITY_BATCH_SIZE})
    # g++ takes every source of a batch for a header and warns of a class whose base lives in an
    # unnamed namespace (each test's fixture), which is only a fault in a real header.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# orv_module(<target> [DEPS <targets>...] [TEST_DEPS <targets>...] [UNITY_SKIP <sources>...]
#            [TEST_COST <weight>] [TEST_TIMEOUT <seconds>])
#
# One static library from the folder's *.cpp files, and one test executable from tests/*.cpp
# whose cases CTest lists one by one, or, with ORV_TEST_SHARDS=N, runs as N shards, each shard's
# cases in an order shuffled afresh by every run (GTEST_RANDOM_SEED in the environment fixes it).
# New files are picked up without editing any CMake file, and so are the folder's form
# descriptions (*.form, see orv_embed).
#
# TEST_COST gives the executable's tests (each shard, or each case) CTest's COST. Where CTest
# has no timings of an earlier run, as on a fresh clone, it starts the costlier tests first, and
# tests of equal cost in the order they are declared (the program's among the last). An
# executable whose shards run for minutes where the others run for seconds gets one, so that the
# short shards fill the other cores around its long ones instead of one long shard, started last,
# ending the run alone.
#
# TEST_TIMEOUT is the time limit in seconds of the whole executable's run in an optimised build
# (default ORV_TEST_TIMEOUT), and so of each of its tests; a sanitized build allows
# ORV_TEST_TIMEOUT_SANITIZED_FACTOR times as long, and each of N shards an Nth of it. A test that
# runs past it fails by name, and
# gtest's "[ RUN      ]" line, written as each case starts, names the case that hung.
function(orv_module name)
  cmake_parse_arguments(M "" "TEST_COST;TEST_TIMEOUT" "DEPS;TEST_DEPS;UNITY_SKIP" ${ARGN})
  set(timeout ${ORV_TEST_TIMEOUT})
  if(DEFINED M_TEST_TIMEOUT)
    set(timeout ${M_TEST_TIMEOUT})
  endif()
  if(ORV_SANITIZE)
    math(EXPR timeout "${timeout} * ${ORV_TEST_TIMEOUT_SANITIZED_FACTOR}")
  endif()
  if(ORV_TEST_SHARDS GREATER 1)
    math(EXPR timeout "${timeout} / ${ORV_TEST_SHARDS}")
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_link_libraries(${name} PUBLIC orv_options ${M_DEPS})
    orv_unity(${name})
    # The folder's form descriptions (<Unit>.form), embedded for the unit that registers them.
    file(GLOB forms CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.form)
    if(forms)
      orv_embed(${name} ${forms})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE orv_options ${M_DEPS})
  endif()

  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(tests)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE ${name} orv_source_dir ${M_TEST_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    orv_unity(${name}_tests)
    # A release build compiles the tests themselves at -O1: the libraries they test keep -O2, and
    # g++'s warnings that need the optimiser's flow analysis (maybe-uninitialized and the like)
    # still see the tests' code, while a test batch (gtest's macros, fixtures, tables of cases)
    # compiles in less than half the time -O2 takes; the tests' own code is never the hot part of
    # a run.
    target_compile_options(${name}_tests PRIVATE $<$<CONFIG:Release>:-O1>)
    if(ORV_TEST_SHARDS GREATER 0)
      # A few processes per executable instead of one per case: under the sanitizers a process's
      # start and leak check cost more than most cases.
      foreach(shard RANGE 1 ${ORV_TEST_SHARDS})
        math(EXPR index "${shard} - 1")
        add_test(NAME ${name}_tests.shard${shard} COMMAND ${name}_tests
                 WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests)
        # Shuffled: a case that passes only after, or only without, another fails in some runs.
        set_tests_properties(${name}_tests.shard${shard} PROPERTIES
          ENVIRONMENT "GTEST_TOTAL_SHARDS=${ORV_TEST_SHARDS};GTEST_SHARD_INDEX=${index};GTEST_SHUFFLE=1"
          TIMEOUT ${timeout})
        if(DEFINED M_TEST_COST)
          set_tests_properties(${name}_tests.shard${shard} PROPERTIES COST ${M_TEST_COST})
        endif()
      endforeach()
    else()
      set(cost PROPERTIES TIMEOUT ${timeout})
      if(DEFINED M_TEST_COST)
        list(APPEND cost COST ${M_TEST_COST})
      endif()
      gtest_discover_tests(${name}_tests
        WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        ${cost})
    endif()
  endif()
  # Sources (relative to the folder) compiled on their own in a unity build: a file-local name
  # clashes with another source's and is still being worked on.
  foreach(src IN LISTS M_UNITY_SKIP)
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()
