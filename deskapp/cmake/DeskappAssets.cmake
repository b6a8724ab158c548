# deskapp_embed_assets(<target> <folder> [FUNCTION <namespace::name>])
#
# Compresses every file under <folder> with Brotli at build time and compiles
# the asset table into <target>: key "/" + the file's path in the folder, the
# compressed bytes, the served size and the mime type. The generated header
# "<target>_assets.h" declares the function that returns the table (default
# deskapp_generated::embedded_assets):
#
#   #include "hushcurtain_apex_assets.h"
#   context.assets = deskapp_generated::embedded_assets();
#
# Files added to or removed from the folder are picked up at the next build.
function(deskapp_embed_assets target folder)
  cmake_parse_arguments(ARG "" "FUNCTION" "" ${ARGN})
  if(NOT ARG_FUNCTION)
    set(ARG_FUNCTION "deskapp_generated::embedded_assets")
  endif()
  get_filename_component(folder "${folder}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT IS_DIRECTORY "${folder}")
    message(FATAL_ERROR "deskapp_embed_assets: ${folder} is not a folder")
  endif()
  file(GLOB_RECURSE files CONFIGURE_DEPENDS "${folder}/*")
  set(out "${CMAKE_CURRENT_BINARY_DIR}/deskapp_assets/${target}")
  set(source "${out}/${target}_assets.cpp")
  set(header "${out}/${target}_assets.h")
  add_custom_command(
    OUTPUT "${source}" "${header}"
    COMMAND deskapp_asset_tool "${folder}" "${source}" "${header}" "${ARG_FUNCTION}"
    DEPENDS deskapp_asset_tool ${files}
    COMMENT "Embedding the assets of ${folder} into ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE "${source}" "${header}")
  target_include_directories(${target} PRIVATE "${out}")
  target_link_libraries(${target} PRIVATE deskapp)
endfunction()
