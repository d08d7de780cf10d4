# The installation folder, as on the recorder PC: the programs side by side with their
# text files and the platform settings, the day files in D below them.
#   cmake --install build --prefix /opt/tirva
set(TIRVA_PROGRAMS tirvamgr tirvaplt TIRVAEXP tirvatsr tirvadrw tirvahub tirvarep)
# The programs target builds everything the installation needs
# (cmake --build build --target programs), with the print preview, which the README's
# recipes use from the build folder.
add_custom_target(programs)
add_dependencies(programs ${TIRVA_PROGRAMS} escp2png)
install(TARGETS ${TIRVA_PROGRAMS} escp2png RUNTIME DESTINATION .)

# The manual pages, where man finds them for a folder on PATH (man tirvatsr), or with
# man -M FOLDER/man.
file(GLOB TIRVA_MAN1 CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/man/*.1)
file(GLOB TIRVA_MAN5 CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/man/*.5)
install(FILES ${TIRVA_MAN1} DESTINATION man/man1)
install(FILES ${TIRVA_MAN5} DESTINATION man/man5)

file(GLOB TIRVA_TEXTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*.txt ${CMAKE_SOURCE_DIR}/data/*.TXT)
list(FILTER TIRVA_TEXTS EXCLUDE REGEX "(CMakeLists|name)\\.txt$")
install(FILES ${TIRVA_TEXTS} DESTINATION .)

# Made when missing; an existing D keeps its owner and mode (the service's user writes there).
install(CODE "file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/D\")")

# The site's own files are kept: the platform settings (the example changes nothing), the
# station's name and the service's settings (the example names no source).
foreach(kept tirva.cfg name.txt tirvatsr.env)
  install(CODE "
    if(EXISTS \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${kept}\")
      message(STATUS \"Kept: \${CMAKE_INSTALL_PREFIX}/${kept}\")
    else()
      file(INSTALL \"${CMAKE_SOURCE_DIR}/data/${kept}\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}\")
    endif()
  ")
endforeach()

# The systemd units name the folder they are installed into, which is known only now.
foreach(service tirvatsr tirvahub)
  install(CODE "
    set(TIRVA_UNIT_TEMPLATE \"${CMAKE_SOURCE_DIR}/systemd/${service}.service.in\")
    set(TIRVA_UNIT_STAGING \"${CMAKE_BINARY_DIR}\")
  ")
  install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/install_unit.cmake)
endforeach()
