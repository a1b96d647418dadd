# qv_layer(NAME DEPENDS libs...) declares one library layer.
set(QV_LAYERS "" CACHE INTERNAL "")
function(qv_layer name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  add_library(${name} STATIC)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/Source)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  target_compile_options(${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  set(QV_LAYERS ${QV_LAYERS} ${name} CACHE INTERNAL "")
endfunction()

# qv_add_folder(LAYER) adds every source below the calling folder to LAYER.
# Files named *Main.cpp directly in the folder belong to programs, not the layer.
function(qv_add_folder layer)
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER _src EXCLUDE REGEX "/[A-Za-z]*Main\\.cpp$")
  target_sources(${layer} PRIVATE ${_src})
endfunction()

# Layers without sources yet still need one object so that they link.
function(qv_finish_layers)
  foreach(_layer ${QV_LAYERS})
    get_target_property(_src ${_layer} SOURCES)
    if(NOT _src)
      set(_empty ${CMAKE_BINARY_DIR}/${_layer}_empty.cpp)
      file(WRITE ${_empty} "// This layer has no sources yet.\n")
      target_sources(${_layer} PRIVATE ${_empty})
    endif()
    target_precompile_headers(${_layer} PRIVATE ${PROJECT_SOURCE_DIR}/Source/Defines/QVPrefix.h)
  endforeach()
endfunction()

# qv_link_with_lld() links the programs of the calling folder with lld when it is installed.
macro(qv_link_with_lld)
  if(QV_LINKER_LLD)
    get_directory_property(_qv_link_options LINK_OPTIONS)
    list(REMOVE_ITEM _qv_link_options -Wl,-z,pack-relative-relocs)
    list(APPEND _qv_link_options -fuse-ld=lld)
    set_directory_properties(PROPERTIES LINK_OPTIONS "${_qv_link_options}")
  endif()
endmacro()
