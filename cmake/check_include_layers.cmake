# Fails when a file under src/ includes a folder its layer must not see, or when core logic reaches
# a device, window or system library that only the platform library links.
# Run as: cmake -DSOURCE_DIR=<repo> -DPLATFORM_SOURCES=<src/a.cpp,src/b.cpp,...> -P check_include_layers.cmake
#
# Each rule: "<folder>:<folder it must not include>,...". The signal code, the sampler and the
# engine never see the editor's state; the signal code never sees the engine; the ground floors
# (project, dsp, platform) see nothing above them; only the shell sees the shell.
cmake_minimum_required(VERSION 3.25)

set(KILNMOTH_LAYER_RULES
  "project:audio,dsp,dsp_mixer,input,main,midi,persistence,platform,sampler,state,steam,synth,ui"
  "dsp:audio,dsp_mixer,input,main,midi,persistence,platform,sampler,state,steam,synth,ui"
  "platform:audio,dsp,dsp_mixer,input,main,midi,persistence,sampler,state,steam,synth,ui"
  "synth:audio,state,persistence,input,steam,ui,main"
  "dsp_mixer:audio,state,persistence,input,steam,ui,main"
  "sampler:state,persistence,input,steam,ui,main"
  "audio:state,persistence,input,steam,ui,main"
  "midi:state,persistence,input,steam,ui,main"
  "persistence:input,steam,ui,main"
  "state:ui,main"
  "steam:ui,main"
  "input:ui,main"
  "ui:main")

if(NOT SOURCE_DIR OR NOT PLATFORM_SOURCES)
  message(FATAL_ERROR "pass -DSOURCE_DIR=<repository root> and -DPLATFORM_SOURCES=<the adapters>")
endif()

set(violations "")
foreach(rule ${KILNMOTH_LAYER_RULES})
  string(REPLACE ":" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(GET parts 1 forbidden)
  string(REPLACE "," ";" forbidden "${forbidden}")
  file(GLOB_RECURSE files "${SOURCE_DIR}/src/${folder}/*.h" "${SOURCE_DIR}/src/${folder}/*.cpp")
  foreach(file ${files})
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_0-9]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z_0-9]+)/.*$" "\\1" target "${line}")
      if(target IN_LIST forbidden)
        file(RELATIVE_PATH rel "${SOURCE_DIR}" "${file}")
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" header "${line}")
        string(APPEND violations "  ${rel} includes ${header}: ${folder}/ must not include ${target}/\n")
      endif()
    endforeach()
  endforeach()
endforeach()

# Core logic links none of these; a file that needs one is an adapter and belongs in the platform
# list (KILNMOTH_PLATFORM_SOURCES in CMakeLists.txt), and so does its header.
set(platform_library_include "^[ \t]*#[ \t]*include[ \t]*<(SDL|imgui|backends/|RtMidi|rtmidi|vulkan|GL/|dlfcn)")
string(REPLACE "," ";" platform_sources "${PLATFORM_SOURCES}")
set(platform_files "")
foreach(source ${platform_sources})
  string(REGEX REPLACE "\\.cpp$" ".h" header "${source}")
  list(APPEND platform_files "${source}" "${header}")
endforeach()
set(platform_headers ${platform_files})
list(TRANSFORM platform_headers REPLACE "^src/" "")
file(GLOB_RECURSE all_sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp")
foreach(rel ${all_sources})
  if(rel IN_LIST platform_files OR rel STREQUAL "src/main/main.cpp")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${rel}" includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" header "${line}")
    if(line MATCHES "${platform_library_include}" OR header IN_LIST platform_headers)
      string(APPEND violations "  ${rel} includes ${header}: core logic; list the file as a platform adapter\n")
    endif()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Include layers broken:\n${violations}")
endif()
message(STATUS "Include layers hold")
