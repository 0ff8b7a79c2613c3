# bx_library(NAME DIR LINKS...): a static library of every source file in DIR
# (not its sub-folders, which are libraries of their own).
function(bx_library name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
endfunction()

# bx_test(NAME DIR LINKS... [LABELS ...]): one GoogleTest program of every
# source in DIR; each test is registered with CTest and runs offscreen.
function(bx_test name)
  cmake_parse_arguments(ARG "" "" "LINKS;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock bx_testsupport)
  target_compile_definitions(${name} PRIVATE
      BX_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
      BX_SCREENS_DIR="${PROJECT_BINARY_DIR}/screens"
      BX_DATA_DIR="${PROJECT_SOURCE_DIR}/data"
      BX_BUILD_DATA_DIR="${PROJECT_BINARY_DIR}/data")
  include(GoogleTest)
  gtest_discover_tests(${name}
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS "${ARG_LABELS}" TIMEOUT 120
      DISCOVERY_TIMEOUT 60)
endfunction()
