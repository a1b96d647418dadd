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

# qv_built_paths(TARGET NAME VALUE [NAME VALUE...]) gives TARGET's code the paths of the programs
# and files it starts or reads, as `const char NAME[]` declared in "QVBuiltPaths.h" (VALUE may
# hold generator expressions such as $<TARGET_FILE:…>). They are defined in one generated file of
# the target's own, not in compile definitions: every other compile command then reads the same
# in every checkout, and ccache serves one checkout's objects to another.
function(qv_built_paths target)
  get_target_property(_generated ${target} QV_BUILT_PATHS_DIR)
  if(NOT _generated)
    set(_dir ${CMAKE_CURRENT_BINARY_DIR}/BuiltPaths/${target})
    target_sources(${target} PRIVATE ${_dir}/QVBuiltPaths.cpp)
    set_source_files_properties(${_dir}/QVBuiltPaths.cpp TARGET_DIRECTORY ${target} PROPERTIES
                                GENERATED ON SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
    target_include_directories(${target} PRIVATE ${_dir})
    set_target_properties(${target} PROPERTIES QV_BUILT_PATHS_DIR ${_dir})
    # Written once the folder's CMake file has given the target all its paths (a deferred call
    # reads its arguments when it runs, so the name goes in now).
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _qv_write_built_paths [[${target}]])")
  endif()
  set(_arguments ${ARGN})
  while(_arguments)
    list(POP_FRONT _arguments _name _value)
    set_property(TARGET ${target} APPEND PROPERTY QV_BUILT_PATH_NAMES "${_name}")
    set_property(TARGET ${target} APPEND PROPERTY QV_BUILT_PATH_VALUES "${_value}")
  endwhile()
endfunction()

function(_qv_write_built_paths target)
  get_target_property(_dir ${target} QV_BUILT_PATHS_DIR)
  get_target_property(_names ${target} QV_BUILT_PATH_NAMES)
  get_target_property(_values ${target} QV_BUILT_PATH_VALUES)
  set(_header "// Where this build put what ${target} starts or reads (qv_built_paths).\n#pragma once\n\n")
  set(_source "#include \"QVBuiltPaths.h\"\n\n")
  foreach(_name _value IN ZIP_LISTS _names _values)
    string(APPEND _header "extern const char ${_name}[]$<SEMICOLON>\n")
    string(APPEND _source "const char ${_name}[] = \"${_value}\"$<SEMICOLON>\n")
  endforeach()
  file(GENERATE OUTPUT ${_dir}/QVBuiltPaths.h CONTENT "${_header}")
  file(GENERATE OUTPUT ${_dir}/QVBuiltPaths.cpp CONTENT "${_source}")
endfunction()
