# Helpers for the project's own targets: strict warnings on our code only (third-party headers are
# included as system headers by their imported targets).

function(korvalis_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
  # GCC 12 at -O2/-O3 reports -Wrestrict and -Wmaybe-uninitialized inside libstdc++'s own string and
  # variant code that our sources merely instantiate (GCC bugs 105329, 105651, 107138); the
  # diagnostics point into system headers and no source change of ours removes them.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict -Wno-maybe-uninitialized)
  endif()
endfunction()

# korvalis_library(<name> SOURCES ... [DEPS ...]): one library per layer, headers under src/.
function(korvalis_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  korvalis_warnings(${name})
endfunction()

# korvalis_test(<name> SOURCES ... DEPS ...): one GoogleTest binary, its cases registered with CTest.
function(korvalis_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  korvalis_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "KORVALIS_ASSETS=${PROJECT_SOURCE_DIR}/assets")
endfunction()

# korvalis_add_layers(): the layers' folders below the calling folder, lower layers first; src/ and
# tests/ both call it, so they list the layers alike. A folder without a CMakeLists.txt is passed over.
function(korvalis_add_layers)
  add_subdirectory(engine)
  foreach(layer serial net data world player multiplayer content scenarios)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${layer}/CMakeLists.txt)
      add_subdirectory(${layer})
    endif()
  endforeach()
  if(KORVALIS_FRONTEND)
    add_subdirectory(frontend)
  endif()
endfunction()
