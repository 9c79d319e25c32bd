# Fake solver shims for the binding tests in kt_core_tests: one complete, one without
# ktsolver_version. Each is named libktsolver.so in its own folder, like the real shim.
foreach(variant IN ITEMS complete without_version)
  set(target fake_ktsolver_${variant})
  add_library(${target} SHARED ${CMAKE_CURRENT_LIST_DIR}/fake_ktsolver.cpp)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/ktsolver)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ktsolver AUTOMOC OFF
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fake_ktsolver/${variant}
    CXX_VISIBILITY_PRESET hidden)
  kt_set_warnings(${target})
endforeach()
target_compile_definitions(fake_ktsolver_without_version PRIVATE FAKE_KTSOLVER_WITHOUT_VERSION)

if(TARGET kt_core_tests)
  add_dependencies(kt_core_tests fake_ktsolver_complete fake_ktsolver_without_version)
  target_include_directories(kt_core_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_compile_definitions(kt_core_tests PRIVATE
    KT_FAKE_KTSOLVER="$<TARGET_FILE:fake_ktsolver_complete>"
    KT_FAKE_KTSOLVER_WITHOUT_VERSION="$<TARGET_FILE:fake_ktsolver_without_version>")
endif()

# The end-to-end solver tests run the real shim from the build tree.
if(TARGET kt_core_tests AND TARGET ktsolver)
  add_dependencies(kt_core_tests ktsolver)
  target_compile_definitions(kt_core_tests PRIVATE KT_KTSOLVER="$<TARGET_FILE:ktsolver>")
endif()
# Imported schools are solved end to end over the same shim.
if(TARGET kt_io_tests AND TARGET ktsolver)
  add_dependencies(kt_io_tests ktsolver)
  target_compile_definitions(kt_io_tests PRIVATE KT_KTSOLVER="$<TARGET_FILE:ktsolver>")
endif()
