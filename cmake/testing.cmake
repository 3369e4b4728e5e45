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

# orvik_add_test(name SOURCES a.cpp b.cpp LIBS x y [NO_GTEST_MAIN] [PREFIX p.])
# One executable per layer. Natively each test case becomes a ctest entry
# (its name after PREFIX, for an executable that shares test names with
# another); for Windows one ctest entry runs the whole executable under the
# emulator (wine), since every wine start costs a second or two.
# NO_GTEST_MAIN: the sources bring their own main.
function(orvik_add_test name)
  cmake_parse_arguments(ARG "NO_GTEST_MAIN" "PREFIX" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  if(NOT ARG_NO_GTEST_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  orvik_warnings(${name})
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_PREFIX "${ARG_PREFIX}")
  endif()
endfunction()
