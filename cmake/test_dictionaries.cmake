# System dictionaries compiled by kvxdic from tests/fixtures/NAME.src into the build tree, for
# the tests, fuzz targets and benchmarks that open handles over a real dictionary. A target
# that uses them sees KVX_TEST_DICTIONARY_DIR, the directory holding NAME.dic.
set(KVX_TEST_DICTIONARY_DIR ${CMAKE_BINARY_DIR}/test-dictionaries)

function(kvx_use_test_dictionaries target)
  if(NOT TARGET kvx_test_dictionaries)
    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/fixtures/*.src)
    set(dictionaries)
    foreach(source ${sources})
      get_filename_component(name ${source} NAME_WE)
      set(dictionary ${KVX_TEST_DICTIONARY_DIR}/${name}.dic)
      add_custom_command(OUTPUT ${dictionary}
                         COMMAND ${CMAKE_COMMAND} -E make_directory ${KVX_TEST_DICTIONARY_DIR}
                         COMMAND kvxdic compile ${source} ${dictionary}
                         DEPENDS kvxdic ${source} VERBATIM)
      list(APPEND dictionaries ${dictionary})
    endforeach()
    add_custom_target(kvx_test_dictionaries DEPENDS ${dictionaries})
  endif()
  add_dependencies(${target} kvx_test_dictionaries)
  target_compile_definitions(${target} PRIVATE
                             KVX_TEST_DICTIONARY_DIR="${KVX_TEST_DICTIONARY_DIR}")
endfunction()
