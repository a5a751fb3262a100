# One static library per source folder: gamehost_module(NAME DIR [DEPS ...]).
# Sources are globbed so that adding a file needs no edit here; a folder without sources yet
# becomes an interface library so later folders can already name it.
function(gamehost_module name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# The file name the dynamic loader knows the shared library `name` by (its SONAME), into `out_var`:
# what a library opened on first use (dlopen) is opened by, instead of linking it.
function(gamehost_library_soname out_var name)
  find_library(library_file_${name} NAMES ${name} HINTS ${ARGN} REQUIRED)
  execute_process(COMMAND objdump -p ${library_file_${name}} OUTPUT_VARIABLE headers)
  string(REGEX MATCH "SONAME +([^\n ]+)" soname "${headers}")
  if(NOT CMAKE_MATCH_1)
    message(FATAL_ERROR "cannot read the library name of ${library_file_${name}}")
  endif()
  set(${out_var} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

# The precompiled header the test executables share, made once by the first of them.
function(gamehost_test_headers)
  if(TARGET gamehost_test_headers)
    return()
  endif()
  file(WRITE ${CMAKE_BINARY_DIR}/gamehost_test_headers.cpp "// The target that compiles the tests' shared header.\n")
  add_library(gamehost_test_headers OBJECT ${CMAKE_BINARY_DIR}/gamehost_test_headers.cpp)
  target_link_libraries(gamehost_test_headers PRIVATE GTest::gtest GTest::gmock nlohmann_json::nlohmann_json)
  # A precompiled header is only taken by files compiled with its own optimisation level.
  target_compile_options(gamehost_test_headers PRIVATE ${GAMEHOST_TEST_CODE_OPTIONS})
  target_precompile_headers(gamehost_test_headers PRIVATE <gtest/gtest.h> <gmock/gmock.h> <nlohmann/json.hpp>
    <functional> <map> <memory> <optional> <string> <vector>)
endfunction()

# Sources of a test executable that keep the host code's optimisation where the test code has
# none: host files compiled into a test, and test files whose cases walk millions of entries
# themselves (tens of seconds unoptimised). They cannot take the precompiled header, which is made
# at the test code's level.
function(gamehost_optimised_test_sources)
  if(GAMEHOST_TEST_CODE_OPTIONS)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${GAMEHOST_HOST_CODE_OPTIONS}" SKIP_PRECOMPILE_HEADERS ON)
  endif()
endfunction()

# One test executable per test folder; every case runs in its own process.
function(gamehost_tests name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE ${GAMEHOST_TEST_CODE_OPTIONS})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  # Every test file parses the test framework, many the JSON library too: once for every test
  # executable instead, from the one precompiled header of gamehost_test_headers.
  if(GAMEHOST_PRECOMPILED_HEADERS)
    gamehost_test_headers()
    target_precompile_headers(${name} REUSE_FROM gamehost_test_headers)
  endif()
  target_compile_definitions(${name} PRIVATE
    GAMEHOST_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    GAMEHOST_BINARY="$<TARGET_FILE:gamehost>"
    GAMEHOST_SAMPLE_CONTENT_DIR="${GAMEHOST_SAMPLE_CONTENT_DIR}")
  # Test processes (and the players they start) run with the script runtime's leak suppressions.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp")
endfunction()
