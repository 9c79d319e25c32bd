# A stand-in application library (libApp.so) for the host program's tests, which run the real
# host executable beside it.
add_library(fake_app SHARED ${CMAKE_CURRENT_LIST_DIR}/fake_app.cpp)
target_link_libraries(fake_app PRIVATE kt_channel Qt6::Widgets)
set_target_properties(fake_app PROPERTIES OUTPUT_NAME App AUTOMOC OFF
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fake_app CXX_VISIBILITY_PRESET hidden)
kt_set_warnings(fake_app)

if(TARGET kt_host_tests)
  add_dependencies(kt_host_tests fake_app Kestrune_Timetable)
  target_compile_definitions(kt_host_tests PRIVATE KT_FAKE_APP="$<TARGET_FILE:fake_app>"
    KT_HOST_EXE="$<TARGET_FILE:Kestrune_Timetable>")
endif()
