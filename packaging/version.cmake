# The one version number of the programs and the package. A target that
# prints it links korvo_version and includes "korvo_version.h".
set(KORVO_VERSION 1.0.0)
if(NOT TARGET korvo_version)
  set(_dir ${CMAKE_BINARY_DIR}/generated)
  file(CONFIGURE OUTPUT ${_dir}/korvo_version.h
       CONTENT "#pragma once\n#define KORVO_VERSION \"${KORVO_VERSION}\"\n" @ONLY)
  add_library(korvo_version INTERFACE)
  target_include_directories(korvo_version INTERFACE ${_dir})
endif()
