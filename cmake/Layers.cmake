# mv_layer(<target> FOLDERS <folder>... [USES <layer or folder>...]
#          [HEADERS_NEED <layer or folder>...])
#
# One static library per layer of the product. Each folder's headers are
# reachable, as "<folder>/<file>.h", only through an include root of that
# folder's own under the build tree, so an include reaches a folder only
# where the build says it may:
#
#   FOLDERS       the layer's folders; its sources see all of them.
#   USES          the layers its sources may use, linked PRIVATE: the layer
#                 sees their headers, and the layers above it do not. A
#                 folder of a layer gives that folder's headers alone (and
#                 links its layer).
#   HEADERS_NEED  what the layer's own headers include of other layers (a
#                 layer, or one folder of one), passed on to every target
#                 that sees the layer's headers. Kept to what the headers
#                 need: a header with other needs is the layer's own, and
#                 builds nowhere else.
#
# A layer thus reaches the headers of the layers it uses and what their
# headers need, and nothing else: the README's layer table says the same.
include_guard(GLOBAL)

# The header target of one folder: an interface library whose include root
# holds that folder alone.
function(mv_folder_headers folder out)
  string(REPLACE "/" "_" name "${folder}")
  set(target "mv_headers_${name}")
  if(NOT TARGET ${target})
    if(NOT IS_DIRECTORY "${PROJECT_SOURCE_DIR}/${folder}")
      message(FATAL_ERROR "mv_layer: no folder ${folder}")
    endif()
    set(root "${CMAKE_BINARY_DIR}/headers/${name}")
    get_filename_component(parent "${root}/${folder}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    if(NOT EXISTS "${root}/${folder}")
      file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)
    endif()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${root}")
  endif()
  set(${out} ${target} PARENT_SCOPE)
endfunction()

# The header targets of a layer's folders, or of one folder.
function(mv_headers_of name out)
  if(TARGET ${name})
    get_target_property(headers ${name} MV_HEADERS)
    if(NOT headers)
      message(FATAL_ERROR "mv_layer: ${name} is not a layer declared before")
    endif()
  else()
    mv_folder_headers(${name} headers)
  endif()
  set(${out} ${headers} PARENT_SCOPE)
endfunction()

function(mv_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FOLDERS;USES;HEADERS_NEED")
  if(NOT arg_FOLDERS OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "mv_layer(${target}): FOLDERS <folder>... [USES <layer or folder>...] "
                        "[HEADERS_NEED <layer or folder>...]")
  endif()
  set(uses)
  foreach(use IN LISTS arg_USES)
    if(TARGET ${use})
      list(APPEND uses ${use})
    else()
      mv_folder_headers(${use} headers)
      get_target_property(layer ${headers} MV_LAYER)
      if(NOT layer)
        message(FATAL_ERROR "mv_layer(${target}): ${use} is no folder of a layer declared before")
      endif()
      list(APPEND uses ${headers} $<LINK_ONLY:${layer}>)
    endif()
  endforeach()
  set(needs)
  foreach(need IN LISTS arg_HEADERS_NEED)
    mv_headers_of(${need} headers)
    list(APPEND needs ${headers})
  endforeach()
  set(own)
  foreach(folder IN LISTS arg_FOLDERS)
    mv_folder_headers(${folder} headers)
    target_link_libraries(${headers} INTERFACE ${needs})
    set_property(TARGET ${headers} PROPERTY MV_LAYER ${target})
    list(APPEND own ${headers})
  endforeach()

  add_library(${target} STATIC)
  mv_warnings(${target})
  set_property(TARGET ${target} PROPERTY MV_HEADERS ${own})
  target_link_libraries(${target} PUBLIC ${own} PRIVATE ${uses})
endfunction()
