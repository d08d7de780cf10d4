# The installation folder, as on the recorder PC: the programs side by side with their
# text files and the platform settings, the day files in D below them.
#   cmake --install build --prefix /opt/tirva
set(TIRVA_PROGRAMS tirvamgr tirvaplt TIRVAEXP tirvatsr tirvadrw tirvahub)
# The programs target builds everything the installation needs
# (cmake --build build --target programs), with the print preview, which the README's
# recipes use from the build folder.
add_custom_target(programs)
add_dependencies(programs ${TIRVA_PROGRAMS} escp2png)
install(TARGETS ${TIRVA_PROGRAMS} RUNTIME DESTINATION .)

file(GLOB TIRVA_TEXTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*.txt ${CMAKE_SOURCE_DIR}/data/*.TXT)
list(FILTER TIRVA_TEXTS EXCLUDE REGEX "CMakeLists\\.txt$")
install(FILES ${TIRVA_TEXTS} DESTINATION .)

# Made when missing; an existing D keeps its owner and mode (the service's user writes there).
install(CODE "file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/D\")")

# The example settings change nothing; an installation's own tirva.cfg is kept.
install(CODE "
  if(EXISTS \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/tirva.cfg\")
    message(STATUS \"Kept: \${CMAKE_INSTALL_PREFIX}/tirva.cfg\")
  else()
    file(INSTALL \"${CMAKE_SOURCE_DIR}/data/tirva.cfg\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}\")
  endif()
")

# The systemd unit names the folder it is installed into, which is known only now
# (% is the unit files' specifier character). One staging file per folder, so that
# installations made at the same time do not mix.
foreach(service tirvatsr tirvahub)
  install(CODE "
    file(READ \"${CMAKE_SOURCE_DIR}/systemd/${service}.service.in\" unit)
    string(REPLACE \"%\" \"%%\" folder \"\${CMAKE_INSTALL_PREFIX}\")
    string(REPLACE \"@PREFIX@\" \"\${folder}\" unit \"\${unit}\")
    string(REPLACE \"@FOLDER@\" \"\${CMAKE_INSTALL_PREFIX}\" unit \"\${unit}\")
    string(MD5 key \"\${CMAKE_INSTALL_PREFIX}\")
    set(staged \"${CMAKE_BINARY_DIR}/unit-\${key}/${service}.service\")
    file(WRITE \"\${staged}\" \"\${unit}\")
    file(INSTALL \"\${staged}\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}\")
  ")
endforeach()
