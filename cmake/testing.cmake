# GoogleTest from the sources that Debian's googletest package installs, so
# that the native and the Windows build use the same framework.
if(ORVIK_BUILD_TESTS)
  enable_testing()
  set(ORVIK_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(${ORVIK_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  include(GoogleTest)
endif()

# orvik_add_test(name SOURCES a.cpp b.cpp LIBS x y)
# One executable per layer. Natively each test case becomes a ctest entry;
# for Windows one ctest entry runs the whole executable under the emulator
# (wine), since every wine start costs a second or two.
function(orvik_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  orvik_warnings(${name})
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
