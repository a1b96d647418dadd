# Batches of sources with paths relative to the batch file.
#
# CMake's own unity files include each source by its absolute path, so a checkout in another
# folder writes different batch files and ccache's direct mode misses every one of them: each is
# preprocessed again before its object is found. qv_write_unity_batches() replaces them, after
# every target is defined, with batch files of the same grouping that include their sources
# relative to the batch file's folder. The build folder lies inside the checkout, so every
# checkout writes the same bytes.
#
# A source goes into a batch as CMake would put it there: C++ only, not generated, not marked
# SKIP_UNITY_BUILD_INCLUSION or HEADER_FILE_ONLY, and without source properties of its own
# (compile definitions, options or include folders), not including its own moc output, batches of UNITY_BUILD_BATCH_SIZE in the
# target's order. Generated sources (resources) compile on their own.

function(_qv_collect_targets dir out)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_sub ${_subdirs})
    _qv_collect_targets(${_sub} _sub_targets)
    list(APPEND _targets ${_sub_targets})
  endforeach()
  set(${out} ${_targets} PARENT_SCOPE)
endfunction()

function(_qv_batchable target source out)
  set(${out} FALSE PARENT_SCOPE)
  if(NOT source MATCHES "\\.(cpp|cc|cxx)$")
    return()
  endif()
  # Batched already for another target of the same folder.
  get_source_file_property(_batched ${source} TARGET_DIRECTORY ${target} QV_BATCHED)
  if(_batched)
    set(${out} TRUE PARENT_SCOPE)
    return()
  endif()
  foreach(_property GENERATED SKIP_UNITY_BUILD_INCLUSION HEADER_FILE_ONLY COMPILE_DEFINITIONS
                    COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
    get_source_file_property(_value ${source} TARGET_DIRECTORY ${target} ${_property})
    if(_value)
      return()
    endif()
  endforeach()
  # AUTOMOC writes a source's own "X.moc" only for a source the target lists, and a batched
  # source is listed only through its batch: such a source compiles on its own.
  file(STRINGS ${source} _moc_includes REGEX "^#include \"[^\"]+\\.moc\"")
  if(_moc_includes)
    return()
  endif()
  set(${out} TRUE PARENT_SCOPE)
endfunction()

function(_qv_write_target_batches target)
  get_target_property(_type ${target} TYPE)
  if(NOT _type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
    return()
  endif()
  get_target_property(_unity ${target} UNITY_BUILD)
  if(NOT _unity)
    return()
  endif()
  get_target_property(_size ${target} UNITY_BUILD_BATCH_SIZE)
  if(NOT _size)
    set(_size 8)
  endif()
  get_target_property(_sources ${target} SOURCES)
  get_target_property(_source_dir ${target} SOURCE_DIR)
  get_target_property(_binary_dir ${target} BINARY_DIR)
  set(_batch_dir ${_binary_dir}/Batches/${target})
  set(_kept)
  set(_batched)
  set(_batches)
  set(_batch)
  set(_count 0)
  set(_index 0)
  foreach(_source ${_sources} "")
    if(_source STREQUAL "")
      set(_batchable FALSE)
    else()
      cmake_path(ABSOLUTE_PATH _source BASE_DIRECTORY ${_source_dir} NORMALIZE OUTPUT_VARIABLE _path)
      _qv_batchable(${target} ${_path} _batchable)
    endif()
    if(_batchable)
      list(APPEND _batched ${_path})
      file(RELATIVE_PATH _relative ${_batch_dir} ${_path})
      string(APPEND _batch "#include \"${_relative}\"\n")
      math(EXPR _count "${_count} + 1")
    elseif(NOT _source STREQUAL "")
      list(APPEND _kept ${_source})
    endif()
    if(_count EQUAL _size OR (_source STREQUAL "" AND _count GREATER 0))
      set(_file ${_batch_dir}/batch_${_index}.cpp)
      file(CONFIGURE OUTPUT ${_file} CONTENT "// Written by the build (QVUnity.cmake).\n${_batch}" @ONLY)
      list(PREPEND _batches ${_file})
      set(_batch)
      set(_count 0)
      math(EXPR _index "${_index} + 1")
    endif()
  endforeach()
  # CMake's order, the last batch first and then the sources outside batches, which is the order
  # of static initialisation and so of the tests in a test program.
  set_target_properties(${target} PROPERTIES SOURCES "${_batches};${_kept}" UNITY_BUILD OFF)
  # The batched sources stay in the target, not compiled, so that AUTOMOC still reads them for the
  # "….moc" files they include.
  if(_batched)
    target_sources(${target} PRIVATE ${_batched})
    set_source_files_properties(${_batched} TARGET_DIRECTORY ${target} PROPERTIES
                                HEADER_FILE_ONLY ON QV_BATCHED ON)
  endif()
  # A batched source's __FILE__ is the batch folder followed by the way up to the checkout:
  # mapped, it reads "…/Source/…" as every other file's does.
  if(_index GREATER 0)
    file(RELATIVE_PATH _up ${_batch_dir} ${CMAKE_SOURCE_DIR})
    string(REGEX REPLACE "/+$" "" _up "${_up}")
    # ccache hands the compiler the batch by its path from the build folder.
    file(RELATIVE_PATH _from_build ${CMAKE_BINARY_DIR} ${_batch_dir})
    target_compile_options(${target} PRIVATE -fmacro-prefix-map=${_batch_dir}/${_up}/=…/
                                             -fmacro-prefix-map=${_from_build}/${_up}/=…/)
  endif()
endfunction()

function(qv_write_unity_batches)
  _qv_collect_targets(${CMAKE_SOURCE_DIR} _targets)
  foreach(_target ${_targets})
    _qv_write_target_batches(${_target})
  endforeach()
endfunction()
