# Layers the build enforces. No target sees the whole source tree: each library's headers
# are reachable through an include root of its own in the build folder, which holds
# links to the library's source folders (build/include/tirva_pc_term/pc/term -> pc/term),
# so headers keep their "pc/term/x.h" spelling. Subsystem libraries give their root to the
# targets that link them; a back end of the PC (pc/dos, pc/term, pc/gfx, pc/mux) keeps its
# root to itself, so that above it only the faces in pc/*.h are reachable, and a test or
# program that reaches into a back end says so with tirva_back_end_headers.
set(TIRVA_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include)

# Links PATH (a source folder or file, relative to the source tree) into ROOT.
function(tirva_link_into root path)
  get_filename_component(parent ${root}/${path} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
endfunction()

# tirva_headers(TARGET PUBLIC|PRIVATE FOLDER...): TARGET's headers are those of the folders.
function(tirva_headers target scope)
  set(root ${TIRVA_INCLUDE_ROOT}/${target})
  file(REMOVE_RECURSE ${root})
  foreach(folder ${ARGN})
    tirva_link_into(${root} ${folder})
  endforeach()
  target_include_directories(${target} ${scope} ${root})
  set_target_properties(${target} PROPERTIES TIRVA_HEADERS ${root})
endfunction()

# The faces in pc/*.h: file by file, as their folder also holds the back ends.
function(tirva_face_headers target)
  set(root ${TIRVA_INCLUDE_ROOT}/${target})
  file(REMOVE_RECURSE ${root})
  file(GLOB faces CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/pc/*.h)
  foreach(face ${faces})
    tirva_link_into(${root} ${face})
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
  set_target_properties(${target} PROPERTIES TIRVA_HEADERS ${root})
endfunction()

# tirva_back_end_headers(TARGET LIBRARY...): TARGET may include the libraries' own headers.
function(tirva_back_end_headers target)
  foreach(lib ${ARGN})
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${lib},TIRVA_HEADERS>)
  endforeach()
endfunction()
