# The message catalogue: scripts/gen_messages.py turns the message files under assets/i18n into
# the class S and its eight language classes, compiled into kt_core. The generator fails the build
# when a language misses a key or changes the values of a message.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(KT_MESSAGE_LANGUAGES ca de en es et fr it pt)
set(KT_MESSAGE_DIR ${PROJECT_SOURCE_DIR}/assets/i18n)
set(KT_MESSAGE_GENERATOR ${PROJECT_SOURCE_DIR}/scripts/gen_messages.py)
set(KT_MESSAGE_OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/generated)

set(kt_message_inputs)
set(kt_message_outputs ${KT_MESSAGE_OUTPUT}/messages.h ${KT_MESSAGE_OUTPUT}/messages.cpp
  ${KT_MESSAGE_OUTPUT}/message_index.cpp)
foreach(language IN LISTS KT_MESSAGE_LANGUAGES)
  list(APPEND kt_message_inputs ${KT_MESSAGE_DIR}/${language}.json)
  list(APPEND kt_message_outputs ${KT_MESSAGE_OUTPUT}/messages_${language}.cpp)
endforeach()

add_custom_command(
  OUTPUT ${kt_message_outputs}
  COMMAND Python3::Interpreter ${KT_MESSAGE_GENERATOR} --input ${KT_MESSAGE_DIR}
    --output ${KT_MESSAGE_OUTPUT} --languages ${KT_MESSAGE_LANGUAGES}
  DEPENDS ${KT_MESSAGE_GENERATOR} ${kt_message_inputs}
  COMMENT "Generating the message catalogue"
  VERBATIM)

target_sources(kt_core PRIVATE ${kt_message_outputs})
