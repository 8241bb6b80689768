# The one file writer behind every save of the module and of qrgen: the choice
# of route is portable, the routes are the platform's.
add_library(varnelo_qr_file STATIC ${CMAKE_CURRENT_LIST_DIR}/file_writer.cpp)
target_include_directories(varnelo_qr_file PUBLIC ${PROJECT_SOURCE_DIR})
if(WIN32)
  target_sources(varnelo_qr_file PRIVATE ${CMAKE_CURRENT_LIST_DIR}/file_writer_win32.cpp)
  target_link_libraries(varnelo_qr_file PRIVATE varnelo_win)
else()
  target_sources(varnelo_qr_file PRIVATE ${CMAKE_CURRENT_LIST_DIR}/file_writer_posix.cpp)
endif()

# Vector and text exports and the payload builders: portable, in both trees.
# The metafile formats and the ANSI lead bytes use the platform in the Windows
# tree.
add_library(varnelo_qr_export STATIC
  ${CMAKE_CURRENT_LIST_DIR}/exports_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exports_vector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/payload.cpp
  ${CMAKE_CURRENT_LIST_DIR}/payload_datetime.cpp)
target_include_directories(varnelo_qr_export PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(varnelo_qr_export PUBLIC varnelo_qr_encode varnelo_qr_file)
if(WIN32)
  target_sources(varnelo_qr_export PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/metafile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/payload_codepage_win32.cpp)
  target_link_libraries(varnelo_qr_export PUBLIC gdi32)
else()
  target_sources(varnelo_qr_export PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/metafile_unsupported.cpp
    ${CMAKE_CURRENT_LIST_DIR}/payload_codepage_posix.cpp)
endif()

# The QR object's export and payload operations, defined beside the exports.
if(WIN32 AND TARGET varnelo_qr_object)
  target_sources(varnelo_qr_object PRIVATE ${CMAKE_CURRENT_LIST_DIR}/qr_code_exports.cpp)
endif()
