# Drawing the island view offscreen with the desktop front end.
if(KORVALIS_FRONTEND)
  korvalis_bench(frontend_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/frontend_bench.cpp DEPS korvalis_frontend korvalis_content)
endif()
