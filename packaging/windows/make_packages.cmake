# packaging/windows/make_packages.cmake: stages the installed tree and makes the zip and the
# installer of it (run by the windows_packages target, which hands over the names below).
foreach(name IN LISTS NAMES)
  if(NOT EXISTS ${LICENCES}/${name}/copyright)
    message(FATAL_ERROR "No licence for ${name} in '${LICENCES}' (FOURFALL_LICENCES_DIR)")
  endif()
endforeach()
if(NOT MAKENSIS)
  message(FATAL_ERROR "makensis not found: install Debian's nsis")
endif()

file(REMOVE_RECURSE ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${STAGE}/fourfall --strip
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(dir ${ZIP} DIRECTORY)
file(MAKE_DIRECTORY ${dir})

# The zip holds one folder, fourfall/, so that it unpacks into a folder of its own.
file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip fourfall
  WORKING_DIRECTORY ${STAGE} COMMAND_ERROR_IS_FATAL ANY)

# The installer, from the same tree; the list of installed programs shows its size.
file(GLOB_RECURSE files ${STAGE}/fourfall/*)
set(bytes 0)
foreach(file IN LISTS files)
  file(SIZE ${file} size)
  math(EXPR bytes "${bytes} + ${size}")
endforeach()
math(EXPR kb "(${bytes} + 1023) / 1024")
execute_process(COMMAND ${MAKENSIS} -V2 -DVERSION=${VERSION} -DSTAGE=${STAGE}/fourfall
  -DOUTFILE=${SETUP} -DICON=${ICON} -DSIZE_KB=${kb} ${SCRIPT}
  COMMAND_ERROR_IS_FATAL ANY)
