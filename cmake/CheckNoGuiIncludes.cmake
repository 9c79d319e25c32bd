# Fails when a source file below the given folders includes a QtGui or QtWidgets header.
# kt_core must stay usable without a display: `<QtGui/QColor>` compiles there (Qt's include root
# is on the path), so only this check keeps such an include out.
#   cmake -DROOT=<src folder> -DDIRS=<folder;folder> -P CheckNoGuiIncludes.cmake
set(pattern "#[ \t]*include[ \t]*[<\"](QtGui|QtWidgets)([/>\"])")
set(offenders)
foreach(dir IN LISTS DIRS)
  file(GLOB_RECURSE files ${ROOT}/${dir}/*.h ${ROOT}/${dir}/*.cpp)
  foreach(file IN LISTS files)
    file(STRINGS ${file} lines REGEX "${pattern}")
    foreach(line IN LISTS lines)
      file(RELATIVE_PATH shown ${ROOT} ${file})
      list(APPEND offenders "${shown}: ${line}")
    endforeach()
  endforeach()
endforeach()
if(offenders)
  list(JOIN offenders "\n  " text)
  message(FATAL_ERROR "kt_core includes a QtGui or QtWidgets header:\n  ${text}")
endif()
message(STATUS "No QtGui or QtWidgets include below the kt_core folders.")
