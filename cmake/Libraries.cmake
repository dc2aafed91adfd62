# bolviken_add_library(NAME [QT] SOURCES... [HEADERS...] LIBS...)
#
# One static library of a folder under src/. Its public include path is a root
# of its own in the build tree, include/NAME, holding only its own folder as a
# symlink (include/NAME/isam -> src/isam). Linking a library brings its root,
# so a source reaches the headers of the libraries it links and no others,
# spelled as everywhere: "isam/access.h".
#
# A folder that holds two libraries (a Qt-free one and its windows, say) gives
# each its HEADERS; the root then holds a symlink per header instead of the
# folder. Which library may link which is the table in scripts/check_layers.py.
#
# QT links the Qt widgets and printing; a library without it sees no Qt header.
function(bolviken_add_library name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;HEADERS;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})

  file(RELATIVE_PATH dir ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${PROJECT_BINARY_DIR}/include/${name})
  file(REMOVE_RECURSE ${root})
  if(ARG_HEADERS)
    file(MAKE_DIRECTORY ${root}/${dir})
    foreach(header IN LISTS ARG_HEADERS)
      get_filename_component(header_name ${header} NAME)
      file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header_name} ${root}/${dir}/${header_name}
           SYMBOLIC)
    endforeach()
  else()
    get_filename_component(parent ${root}/${dir} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${dir} SYMBOLIC)
  endif()
  target_include_directories(${name} PUBLIC ${root})

  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PUBLIC Qt6::Widgets Qt6::PrintSupport)
  endif()
endfunction()
