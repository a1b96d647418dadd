# OpenCV's CMake config and opencv4.pc come only with the libopencv-dev metapackage (which pulls
# Qt 5 and VTK), so the two libraries we use are found directly. Image files are read and written
# by Qt, not OpenCV's codecs, which pull GDAL, Poppler and HDF5 into every process.
find_path(QVOpenCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
foreach(_module core imgproc)
  find_library(QVOpenCV_${_module}_LIBRARY NAMES opencv_${_module} REQUIRED)
  if(NOT TARGET QVOpenCV::${_module})
    add_library(QVOpenCV::${_module} UNKNOWN IMPORTED)
    set_target_properties(QVOpenCV::${_module} PROPERTIES
      IMPORTED_LOCATION "${QVOpenCV_${_module}_LIBRARY}"
      INTERFACE_INCLUDE_DIRECTORIES "${QVOpenCV_INCLUDE_DIR}")
  endif()
endforeach()
set(QVOpenCV_FOUND TRUE)
