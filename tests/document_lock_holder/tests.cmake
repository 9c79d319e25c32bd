# Another process that holds a document's lock, for the tests of the lock, of the workspace and
# of the importers.
add_executable(kt_document_lock_holder ${CMAKE_CURRENT_LIST_DIR}/document_lock_holder.cpp)
target_link_libraries(kt_document_lock_holder PRIVATE kt_core)
set_target_properties(kt_document_lock_holder PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/document_lock_holder)
kt_set_warnings(kt_document_lock_holder)

if(TARGET kt_core_tests)
  add_dependencies(kt_core_tests kt_document_lock_holder)
  target_compile_definitions(kt_core_tests PRIVATE KT_LOCK_HOLDER="$<TARGET_FILE:kt_document_lock_holder>")
endif()

if(TARGET kt_io_tests)
  add_dependencies(kt_io_tests kt_document_lock_holder)
  target_compile_definitions(kt_io_tests PRIVATE KT_LOCK_HOLDER="$<TARGET_FILE:kt_document_lock_holder>")
endif()
