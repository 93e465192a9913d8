# Helpers shared by the layers: warnings, one library per layer from its sources, test executables per folder.

set(KORVAN_WARNINGS -Wall -Wextra -Wpedantic -Wno-unused-parameter)

# korvan_layer(NAME DIR [DEPS ...]): a static library of every .cpp under DIR (recursively).
function(korvan_layer name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_compile_options(${name} PRIVATE ${KORVAN_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
  set_property(GLOBAL APPEND PROPERTY KORVAN_LAYERS ${name})
endfunction()
