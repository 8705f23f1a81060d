# vx_add_library(NAME DIR DEPS...): a static library of every .cpp below DIR.
function(vx_add_library name dir)
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  list(FILTER _src INCLUDE REGEX "\\.cpp$")
  if(_src)
    file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    add_library(${name} STATIC ${_src})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARGN})
    target_precompile_headers(${name} REUSE_FROM vx_pch_obj)
  else()
    # a folder that has no code yet
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# vx_add_test(NAME DIR LIBS...): one test executable of every .cpp below DIR, with the shared main.
function(vx_add_test name dir)
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  add_executable(${name} ${_src})
  target_link_libraries(${name} PRIVATE vx_testsupport ${ARGN})
  target_precompile_headers(${name} REUSE_FROM vx_pch_obj)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 180
    PROPERTIES
      FIXTURES_REQUIRED vx_template_db
      TIMEOUT ${VX_TEST_TIMEOUT})
endfunction()
