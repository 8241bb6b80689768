# GoogleTest in both trees: the native tree uses the installed package, the
# Windows tree compiles it from the Debian sources with the cross compiler
# (on Windows: from a GoogleTest checkout named by VARNELO_GTEST_SOURCE).
if(WIN32)
  set(VARNELO_GTEST_SOURCE /usr/src/googletest CACHE PATH
      "GoogleTest sources the Windows build compiles (the folder holding googletest/)")
  if(NOT EXISTS ${VARNELO_GTEST_SOURCE}/googletest/CMakeLists.txt)
    message(FATAL_ERROR "No GoogleTest sources in VARNELO_GTEST_SOURCE=${VARNELO_GTEST_SOURCE}; "
                        "set it to a GoogleTest checkout (see the README, Building on Windows).")
  endif()
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${VARNELO_GTEST_SOURCE}/googletest ${CMAKE_BINARY_DIR}/_gtest EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
endif()

# varnelo_test(NAME SOURCES... LIBS ...): one test executable, one ctest entry.
# Under the Windows tree ctest runs it through the Wine wrapper (the toolchain's
# CMAKE_CROSSCOMPILING_EMULATOR).
function(varnelo_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES TIMEOUT 600 WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
