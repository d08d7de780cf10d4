# The installation folder, as on the recorder PC: the programs side by side with their
# text files and the platform settings, the day files in D below them.
#   cmake --install build --prefix /opt/tirva
# Anything a later program adds is installed once its target exists.
set(TIRVA_PROGRAMS tirvamgr tirvaplt TIRVAEXP tirvatsr tirvadrw)
foreach(program ${TIRVA_PROGRAMS})
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION .)
  endif()
endforeach()

file(GLOB TIRVA_TEXTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*.txt ${CMAKE_SOURCE_DIR}/data/*.TXT)
list(FILTER TIRVA_TEXTS EXCLUDE REGEX "CMakeLists\\.txt$")
install(FILES ${TIRVA_TEXTS} DESTINATION .)

install(DIRECTORY DESTINATION D)

# The example settings change nothing; an installation's own tirva.cfg is kept.
install(CODE "
  if(EXISTS \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/tirva.cfg\")
    message(STATUS \"Kept: \${CMAKE_INSTALL_PREFIX}/tirva.cfg\")
  else()
    file(INSTALL \"${CMAKE_SOURCE_DIR}/data/tirva.cfg\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}\")
  endif()
")

# Everything the installation needs built: cmake --build build --target programs
add_custom_target(programs)
foreach(program ${TIRVA_PROGRAMS})
  if(TARGET ${program})
    add_dependencies(programs ${program})
  endif()
endforeach()
