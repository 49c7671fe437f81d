# JUCE from Debian's module sources, unpacked and patched by scripts/fetch-juce.sh.
# The package's own config is not used: it points at /usr and imports
# prebuilt tools that don't run here.

# Run on every configure, a moment's check once unpacked: the unpacked copy is
# keyed by the patches, and a changed patch configures again.
execute_process(COMMAND bash "${PROJECT_SOURCE_DIR}/scripts/fetch-juce.sh"
                OUTPUT_VARIABLE TRINDLE_JUCE_ROOT
                OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE fetch_result)
if(NOT fetch_result EQUAL 0)
    message(FATAL_ERROR "Could not fetch and patch the JUCE module sources (see above)")
endif()

file(GLOB trindle_juce_patches CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/scripts/patches/juce-*.patch")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${PROJECT_SOURCE_DIR}/scripts/fetch-juce.sh" ${trindle_juce_patches})

# Build trees configured before the patches kept an unpatched root here.
unset(TRINDLE_JUCE_ROOT CACHE)

set(JUCE_MODULES_DIR "${TRINDLE_JUCE_ROOT}/usr/share/juce/modules" CACHE INTERNAL "The path to JUCE modules")
set(trindle_juce_cmake_dir "${TRINDLE_JUCE_ROOT}/usr/lib/x86_64-linux-gnu/cmake/JUCE-8.0.6")

# Our own stand-in for juceaide: only its binarydata mode is ever needed on Linux.
set(trindle_juceaide "${CMAKE_BINARY_DIR}/juceaide")
file(WRITE "${trindle_juceaide}"
     "#!/bin/sh\nexec \"${CMAKE_COMMAND}\" -P \"${PROJECT_SOURCE_DIR}/cmake/BinaryData.cmake\" \"$@\"\n")
file(CHMOD "${trindle_juceaide}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
add_executable(juce::juceaide IMPORTED GLOBAL)
set_target_properties(juce::juceaide PROPERTIES IMPORTED_LOCATION "${trindle_juceaide}")

include("${trindle_juce_cmake_dir}/JUCEModuleSupport.cmake")
include("${trindle_juce_cmake_dir}/JUCEUtils.cmake")

foreach(module IN ITEMS juce_core juce_events juce_data_structures juce_graphics juce_gui_basics
                        juce_gui_extra juce_audio_basics juce_audio_formats juce_audio_processors
                        juce_audio_plugin_client juce_dsp)
    juce_add_module("${JUCE_MODULES_DIR}/${module}" ALIAS_NAMESPACE juce)
endforeach()

# The Debian sources leave out the bundled codecs; use the system's.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TRINDLE_CODECS REQUIRED IMPORTED_TARGET zlib libpng libjpeg)
