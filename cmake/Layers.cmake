# mv_layer(<target> FOLDERS <folder>... [USES <target>...])
#
# One static library per layer of the product. Its headers are reachable,
# as "<folder>/<file>.h", only from the layer itself and from the targets
# that link it: each folder is linked into an include root of the layer's
# own under the build tree. So an include of a layer that a layer may not
# use fails to build, and USES says in one place which layers those are.
include_guard(GLOBAL)

function(mv_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FOLDERS;USES")
  if(NOT arg_FOLDERS OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "mv_layer(${target}): FOLDERS <folder>... [USES <target>...]")
  endif()
  add_library(${target} STATIC)
  mv_warnings(${target})
  set(root "${CMAKE_BINARY_DIR}/layers/${target}")
  file(MAKE_DIRECTORY "${root}")
  foreach(folder IN LISTS arg_FOLDERS)
    if(NOT EXISTS "${root}/${folder}")
      file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC "${root}")
  target_link_libraries(${target} PUBLIC ${arg_USES})
endfunction()
