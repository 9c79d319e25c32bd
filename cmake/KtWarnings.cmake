# Our own code builds without warnings; every project target calls this. With KT_WERROR (on in
# ./test.sh and so in CI) a warning fails the build instead of waiting for someone to notice it.
option(KT_WERROR "Treat compiler warnings in our own targets as errors" OFF)

function(kt_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
  if(KT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Our libraries spell out every text conversion (QStringLiteral, QLatin1String, fromUtf8, toUtf8)
# and use Q_SIGNALS/Q_SLOTS/Q_EMIT, so no implicit char* <-> QString conversion and no
# Qt keyword macro can clash with other code.
function(kt_set_strict_qt target)
  target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_KEYWORDS)
endfunction()

# Adds every .cpp/.h below the given source directories (relative to src/) to a target.
function(kt_add_sources target)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/src/${dir}/*.h)
    target_sources(${target} PRIVATE ${files})
  endforeach()
endfunction()
