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

set(VX_TEST_DISCOVERY_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/VarnexTestDiscovery.cmake")

# vx_add_test(NAME DIR LIBS...): one test executable of every .cpp below DIR, with the shared main.
# Its tests are listed when ctest starts (after every build, so a test added is a test run), each a
# ctest test of its own that needs the template database; a test skips only by its exit code.
function(vx_add_test name dir)
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  add_executable(${name} ${_src})
  target_link_libraries(${name} PRIVATE vx_testsupport ${ARGN})
  target_precompile_headers(${name} REUSE_FROM vx_pch_obj)
  set(_include "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
  set(_tests "${CMAKE_CURRENT_BINARY_DIR}/${name}_tests.cmake")
  file(GENERATE OUTPUT "${_include}" CONTENT
"set(_vx_program [==[$<TARGET_FILE:${name}>]==])
if(EXISTS \"\${_vx_program}\")
  if(NOT EXISTS [==[${_tests}]==] OR
     NOT [==[${_tests}]==] IS_NEWER_THAN \"\${_vx_program}\" OR
     NOT [==[${_tests}]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")
    include([==[${VX_TEST_DISCOVERY_SCRIPT}]==])
    vx_discover_tests(\"\${_vx_program}\" [==[${CMAKE_CURRENT_BINARY_DIR}]==] [==[${_tests}]==] 180
                      [==[FIXTURES_REQUIRED vx_template_db TIMEOUT ${VX_TEST_TIMEOUT}]==])
  endif()
  include([==[${_tests}]==])
else()
  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_include}")
endfunction()
