# Helpers shared by the build files.

# demo_add_tests(<prefix> LIBS <libs...> [DISCOVERY_MODE PRE_TEST]): one GoogleTest executable
# for each *_test.cpp in the calling folder, named <prefix>_<file>, linked with <libs>, its
# tests registered with CTest. DISCOVERY_MODE PRE_TEST lists the tests when ctest runs rather
# than after the build, for tests made from files found at run time.
function(demo_add_tests prefix)
  cmake_parse_arguments(ARG "" "DISCOVERY_MODE" "LIBS" ${ARGN})
  if(NOT ARG_DISCOVERY_MODE)
    set(ARG_DISCOVERY_MODE POST_BUILD)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(source IN LISTS sources)
    get_filename_component(name ${source} NAME_WE)
    set(target ${prefix}_${name})
    add_executable(${target} ${source})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${target} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                         DISCOVERY_TIMEOUT 60 DISCOVERY_MODE ${ARG_DISCOVERY_MODE})
  endforeach()
endfunction()
