# What `cmake --install` puts in place:
#   bin/                      qrgen (and varnelo.exe in the Windows tree)
#   include/varnelo/qr/...    the public headers, included as "qr/encode/qr_encoder.h"
#   include/varnelo/win/...   (Windows) the handle owners the QR object's header uses
#   lib/                      libvarnelo_qrcpp: the portable encoder, exports and payloads
#                             libvarnelo_qrobject (Windows): the QR object, its outputs
#                             and the window binding
#   lib/cmake/Varnelo/        find_package(Varnelo CONFIG): Varnelo::qr, Varnelo::qr_object
#   lib/pkgconfig/            varnelo-qrcpp.pc
# Install components: programs, development (headers, static libraries,
# package files), libraries (the shared library of a BUILD_SHARED_LIBS build)
# and documentation.
#
# The installed libraries are assembled from the objects of the folders' own
# static libraries, which the tests keep linking; so a shared build hides the
# library's internals without hiding them from the tests.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

option(BUILD_SHARED_LIBS "Install the portable QR library as a shared library" OFF)
if(BUILD_SHARED_LIBS AND WIN32)
  message(FATAL_ERROR
    "BUILD_SHARED_LIBS: the Windows build links statically (a C++ DLL from MinGW-w64 serves "
    "only programs built by the same compiler); configure the Windows tree without it.")
endif()

# Walks the link dependencies of a project library: the project's static
# libraries it needs end up in ${out_parts_var}, the system libraries in
# ${out_libs_var}. Libraries in SKIP (already in another installed library)
# are neither.
function(varnelo_collect_parts target out_parts_var out_libs_var)
  cmake_parse_arguments(C "" "" "SKIP" ${ARGN})
  set(todo ${target})
  set(seen ${C_SKIP})
  set(parts)
  set(libs)
  while(todo)
    list(POP_FRONT todo item)
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    if(TARGET ${item})
      get_target_property(type ${item} TYPE)
      get_target_property(imported ${item} IMPORTED)
      if(imported)
        message(FATAL_ERROR "cmake/Install.cmake: ${target} needs the imported target ${item}; "
                            "the installed package would have to find it (find_dependency).")
      elseif(type STREQUAL "STATIC_LIBRARY")
        list(APPEND parts ${item})
        get_target_property(deps ${item} LINK_LIBRARIES)
      elseif(type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(deps ${item} INTERFACE_LINK_LIBRARIES)
      else()
        message(FATAL_ERROR "cmake/Install.cmake: ${item} (${type}) cannot be part of ${target}")
      endif()
      if(deps)
        list(APPEND todo ${deps})
      endif()
    elseif(item MATCHES "^\\$<|::")
      message(FATAL_ERROR "cmake/Install.cmake: unexpected link item ${item} of ${target}")
    else()
      list(APPEND libs ${item})  # a system library: gdi32, ole32, ...
    endif()
  endwhile()
  set(${out_parts_var} ${parts} PARENT_SCOPE)
  set(${out_libs_var} ${libs} PARENT_SCOPE)
endfunction()

# The headers an entry header includes, directly or not, itself included.
# Project includes are written from the source root ("qr/encode/x.h"); the
# installed tree keeps that layout under include/varnelo, so they resolve
# there as they do here.
function(varnelo_header_closure out_var)
  set(todo ${ARGN})
  set(seen)
  while(todo)
    list(POP_FRONT todo header)
    if(header IN_LIST seen)
      continue()
    endif()
    set(path ${PROJECT_SOURCE_DIR}/${header})
    if(NOT EXISTS ${path})
      message(FATAL_ERROR "cmake/Install.cmake: the public header ${header} does not exist "
                          "(project headers are included by their path from the source root)")
    endif()
    list(APPEND seen ${header})
    # Configure again when a public header's includes change.
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
    file(STRINGS ${path} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
      list(APPEND todo ${included})
    endforeach()
  endwhile()
  set(${out_var} ${seen} PARENT_SCOPE)
endfunction()

function(varnelo_install_headers)
  foreach(header IN LISTS ARGN)
    get_filename_component(dir ${header} DIRECTORY)
    install(FILES ${PROJECT_SOURCE_DIR}/${header}
            DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/varnelo/${dir} COMPONENT development)
  endforeach()
endfunction()

# The public API: what a host program includes. Everything these headers
# include is installed with them; nothing else is.
set(VARNELO_PORTABLE_HEADERS qr/api/symbol.h qr/encode/qr_encoder.h qr/object/exports.h qr/object/payload.h)
set(VARNELO_WINDOWS_HEADERS qr/object/qr_code.h qr/encode/render_gdi.h)

# Varnelo::qr: the portable encoder, exports and payload builders.
varnelo_collect_parts(varnelo_qr_api qr_parts qr_libs)
list(TRANSFORM qr_parts REPLACE "(.+)" "$<TARGET_OBJECTS:\\1>" OUTPUT_VARIABLE objects)
add_library(varnelo_qrcpp ${objects})
add_library(Varnelo::qr ALIAS varnelo_qrcpp)
set_target_properties(varnelo_qrcpp PROPERTIES
  EXPORT_NAME qr LINKER_LANGUAGE CXX
  VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
target_include_directories(varnelo_qrcpp INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/varnelo>)
target_compile_features(varnelo_qrcpp INTERFACE cxx_std_20)
target_link_libraries(varnelo_qrcpp PRIVATE ${qr_libs})
if(BUILD_SHARED_LIBS)
  # The objects are compiled once, for the folders' static libraries; in a
  # shared build they are position independent and export only what the
  # installed headers mark (qr/api.h).
  foreach(part IN LISTS qr_parts)
    set_target_properties(${part} PROPERTIES
      POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  endforeach()
endif()
set(installed_libraries varnelo_qrcpp)
varnelo_header_closure(portable_headers ${VARNELO_PORTABLE_HEADERS})
varnelo_install_headers(${portable_headers})

# Varnelo::qr_object (Windows): the QR object with its image outputs,
# clipboard and window binding, over Varnelo::qr.
if(WIN32 AND TARGET varnelo_qr_object)
  # The portable parts come with Varnelo::qr.
  varnelo_collect_parts(varnelo_qr_object object_parts object_libs SKIP ${qr_parts})
  list(TRANSFORM object_parts REPLACE "(.+)" "$<TARGET_OBJECTS:\\1>" OUTPUT_VARIABLE objects)
  add_library(varnelo_qrobject STATIC ${objects})
  add_library(Varnelo::qr_object ALIAS varnelo_qrobject)
  set_target_properties(varnelo_qrobject PROPERTIES EXPORT_NAME qr_object LINKER_LANGUAGE CXX)
  target_link_libraries(varnelo_qrobject PUBLIC varnelo_qrcpp ${object_libs})
  list(APPEND installed_libraries varnelo_qrobject)
  varnelo_header_closure(windows_headers ${VARNELO_WINDOWS_HEADERS})
  list(REMOVE_ITEM windows_headers ${portable_headers})
  varnelo_install_headers(${windows_headers})
endif()

# The entry headers, for the tests that check the installed tree
# ($<TARGET_PROPERTY:varnelo_qrcpp,VARNELO_ENTRY_HEADERS>).
string(JOIN " " entries ${VARNELO_PORTABLE_HEADERS})
set_property(TARGET varnelo_qrcpp PROPERTY VARNELO_ENTRY_HEADERS "${entries}")
if(TARGET varnelo_qrobject)
  string(JOIN " " entries ${VARNELO_WINDOWS_HEADERS})
  set_property(TARGET varnelo_qrobject PROPERTY VARNELO_ENTRY_HEADERS "${entries}")
endif()

set(installed_programs qrgen)
if(TARGET varnelo)
  list(APPEND installed_programs varnelo)
endif()
install(TARGETS ${installed_programs}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
install(TARGETS ${installed_libraries} EXPORT VarneloTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libraries
                NAMELINK_COMPONENT development
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT libraries)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/varnelo COMPONENT documentation)

# Everything the install rules take from the build, for building just that
# (tools/package): cmake --build DIR --target installables
add_custom_target(installables)
add_dependencies(installables ${installed_programs} ${installed_libraries})
if(TARGET varnelo_qr)
  add_dependencies(installables varnelo_qr)  # the C library, capi/
endif()

# The CMake package.
set(config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Varnelo)
install(EXPORT VarneloTargets NAMESPACE Varnelo:: DESTINATION ${config_dir}
        COMPONENT development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/VarneloConfig.cmake.in
  ${CMAKE_BINARY_DIR}/package/VarneloConfig.cmake INSTALL_DESTINATION ${config_dir})
# 0.x: a new minor version may change the API.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/VarneloConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/VarneloConfig.cmake
              ${CMAKE_BINARY_DIR}/package/VarneloConfigVersion.cmake
        DESTINATION ${config_dir} COMPONENT development)

# pkg-config, relocatable: the prefix is found from the file's own place.
file(RELATIVE_PATH pc_to_prefix ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
set(pc_libs_private)
if(qr_libs)
  list(TRANSFORM qr_libs PREPEND "-l" OUTPUT_VARIABLE pc_libs_private)
  list(JOIN pc_libs_private " " pc_libs_private)
  set(pc_libs_private "Libs.private: ${pc_libs_private}")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/varnelo-qrcpp.pc.in
               ${CMAKE_BINARY_DIR}/package/varnelo-qrcpp.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/varnelo-qrcpp.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
