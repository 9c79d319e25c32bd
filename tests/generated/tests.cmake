# The message catalogue generator's own checks: it must refuse message files that miss keys or
# change a message's values, since the build relies on it for that.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME gen_messages_test
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/gen_messages_test.py
    ${PROJECT_SOURCE_DIR}/scripts/gen_messages.py)
