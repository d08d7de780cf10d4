# Writes a unit (TIRVA_UNIT_TEMPLATE without its .in) for the folder being installed
# into; for tirvatsr.service the same text as "tirvatsr --write-unit" writes after a move.
# % is the unit files' specifier character and $ that of their variables in a command's
# arguments, so both are doubled there; a folder with a quote, a backslash or a line
# break cannot be named safely.
set(folder "${CMAKE_INSTALL_PREFIX}")
if(folder MATCHES "[\"\\\\\n\r\t]")
  message(FATAL_ERROR "A systemd unit cannot name ${folder}: choose a folder without quotes, backslashes or line breaks")
endif()
file(READ "${TIRVA_UNIT_TEMPLATE}" unit)
string(REPLACE "%" "%%" named "${folder}")
string(REPLACE "$" "$$" argument "${named}")
string(REPLACE "@ARG@" "${argument}" unit "${unit}")
string(REPLACE "@PREFIX@" "${named}" unit "${unit}")
string(REPLACE "@FOLDER@" "${folder}" unit "${unit}")
# One staging file per folder, so that installations made at the same time do not mix.
string(MD5 key "${folder}")
get_filename_component(name "${TIRVA_UNIT_TEMPLATE}" NAME_WLE)
set(staged "${TIRVA_UNIT_STAGING}/unit-${key}/${name}")
file(WRITE "${staged}" "${unit}")
file(INSTALL "${staged}" DESTINATION "${folder}")
