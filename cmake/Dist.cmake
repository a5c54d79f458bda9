# mv_copy_to_dist(<target>): after each build of <target>, copies its file to
# dist/<linux|linux-arm64|windows>/ in the source tree, where users and the checks find
# the plug-in. Sanitizer builds turn it off so they never replace it.
include_guard(GLOBAL)

option(MV_COPY_TO_DIST "Copy the plug-in to dist/<platform>/ after building it" ON)
set(MV_DIST_DIR "${CMAKE_SOURCE_DIR}/dist/${MV_PLATFORM}")

function(mv_copy_to_dist target)
  if(NOT MV_COPY_TO_DIST)
    return()
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory "${MV_DIST_DIR}"
    COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:${target}>" "${MV_DIST_DIR}/"
    COMMENT "Copying $<TARGET_FILE_NAME:${target}> to dist/${MV_PLATFORM}/"
    VERBATIM)
endfunction()
