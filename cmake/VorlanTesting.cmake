# vorlan_add_gtest(NAME SOURCES a.cpp b.cpp LIBS x y [LABELS threads])
# One GoogleTest program, registered with CTest test by test.
include(GoogleTest)
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)

function(vorlan_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} vorlan_test_support GTest::gtest GTest::gtest_main Threads::Threads ${CMAKE_DL_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    VORLAN_BUILD_DIR="${CMAKE_BINARY_DIR}" VORLAN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set(props "")
  if(ARG_LABELS)
    set(props PROPERTIES LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 ${props})
endfunction()
