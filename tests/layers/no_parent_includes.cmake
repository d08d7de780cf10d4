# Fails on an #include that climbs out of a folder ("../pc/term/video_state.h"). The
# compiler looks for such a header beside the including file first, in the source tree,
# where every header lies: it would reach past the include roots that draw the layers.
# Usage: cmake -DROOT=<folder> -DFOLDERS=<folder;...> [-DEXCLUDE=<folder>] -P no_parent_includes.cmake
set(found "")
foreach(folder ${FOLDERS})
  file(GLOB_RECURSE sources ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h)
  foreach(source ${sources})
    string(FIND "${source}" "${ROOT}/${EXCLUDE}/" at)
    if(EXCLUDE AND at EQUAL 0)
      continue()
    endif()
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\./")
    foreach(include ${includes})
      file(RELATIVE_PATH name ${ROOT} ${source})
      string(STRIP "${include}" include)
      list(APPEND found "${name}: ${include}")
    endforeach()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n  " lines)
  message(FATAL_ERROR "Includes that climb out of their folder, past the layers:\n  ${lines}\n"
                      "Include headers by their path from the tree's top (\"pc/term/x.h\").")
endif()
