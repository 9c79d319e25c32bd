# The benchmarks' own tools: the FET writer the solver benchmark gives fet-cl its problems with, the
# capacity of the generated schools it writes, and the check of a timetable against a FET file's
# own rules.
add_executable(kt_bench_tests ${CMAKE_CURRENT_LIST_DIR}/fet_school_writer_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/school_generator_test.cpp
  ${PROJECT_SOURCE_DIR}/bench/fet_school_writer.cpp ${CMAKE_CURRENT_LIST_DIR}/fet_rules_test.cpp
  ${PROJECT_SOURCE_DIR}/bench/fet_rules.cpp)
target_include_directories(kt_bench_tests PRIVATE ${PROJECT_SOURCE_DIR}/bench)
target_compile_definitions(kt_bench_tests PRIVATE KT_TEST_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/../fixtures")
target_link_libraries(kt_bench_tests PRIVATE kt_test_support_widgets kt_io kt_test_schools)
kt_set_warnings(kt_bench_tests)
gtest_discover_tests(kt_bench_tests DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
