# Tests of the vector and text exports, the metafiles and the payload
# builders: one executable per tree (the metafile tests only in the Windows
# tree), plus, natively, rendering the SVG, PostScript and EPS documents and
# reading them back with zbarimg.
set(_export_tests
  ${CMAKE_CURRENT_LIST_DIR}/exports_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exports_file_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/payload_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/payload_datetime_test.cpp)
set(_export_libs varnelo_qr_export)
if(WIN32)
  list(APPEND _export_tests ${CMAKE_CURRENT_LIST_DIR}/metafile_test.cpp
                            ${CMAKE_CURRENT_LIST_DIR}/exports_qr_code_test.cpp)
  list(APPEND _export_libs varnelo_qr_object)
endif()
varnelo_test(qr_export_tests SOURCES ${_export_tests} LIBS ${_export_libs})

if(NOT WIN32)
  add_executable(qr_export_render_writer ${CMAKE_CURRENT_LIST_DIR}/exports_render_test.cpp)
  target_link_libraries(qr_export_render_writer PRIVATE varnelo_qr_export)
  add_test(NAME qr_export_render
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/exports_render_test.sh
                   $<TARGET_FILE:qr_export_render_writer> ${CMAKE_CURRENT_BINARY_DIR}/export_render)
  set_tests_properties(qr_export_render PROPERTIES TIMEOUT 300)

  # Every builder's text read back by a reader of its format (vobject for
  # vCard and iCalendar). Debian's Python, where vobject is installed.
  add_executable(qr_payload_cases ${CMAKE_CURRENT_LIST_DIR}/payload_cases.cpp)
  target_link_libraries(qr_payload_cases PRIVATE varnelo_qr_export)
  find_program(VARNELO_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
  find_program(VARNELO_SYSTEM_PYTHON python3)
  add_test(NAME qr_payload_readers
           COMMAND ${VARNELO_SYSTEM_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/payload_readers_test.py
                   $<TARGET_FILE:qr_payload_cases>)
endif()

# The one file writer behind every save, with each kind of target.
if(WIN32)
  varnelo_test(qr_file_writer_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/file_writer_win32_test.cpp LIBS varnelo_qr_file)
else()
  varnelo_test(qr_file_writer_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/file_writer_posix_test.cpp LIBS varnelo_qr_file)
endif()
