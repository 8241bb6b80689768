# The Windows programs carry the project's version in a version resource:
# product name, description and version, as Explorer shows them under
# Properties > Details.
if(NOT WIN32)
  return()
endif()
enable_language(RC)

function(varnelo_version_resource target description)
  set(name ${target})
  set(rc ${CMAKE_BINARY_DIR}/version/${target}_version.rc)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()

varnelo_version_resource(qrgen "Varnelo QR Code generator (command line)")
if(TARGET varnelo)
  varnelo_version_resource(varnelo "Varnelo campaign QR code tool")
endif()
