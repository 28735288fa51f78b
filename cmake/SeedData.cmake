# Copies SRC into DST file by file, but only where the copy in DST is missing or
# older than the default: data a user changed in the build's application folder survives.
file(GLOB_RECURSE files RELATIVE "${SRC}" "${SRC}/*")
foreach(f IN LISTS files)
  if(NOT EXISTS "${DST}/${f}" OR "${SRC}/${f}" IS_NEWER_THAN "${DST}/${f}")
    get_filename_component(dir "${DST}/${f}" DIRECTORY)
    file(MAKE_DIRECTORY "${dir}")
    file(COPY_FILE "${SRC}/${f}" "${DST}/${f}")
  endif()
endforeach()
# Empty folders of the data tree exist in the application folder too.
file(GLOB_RECURSE dirs LIST_DIRECTORIES true RELATIVE "${SRC}" "${SRC}/*")
foreach(d IN LISTS dirs)
  if(IS_DIRECTORY "${SRC}/${d}")
    file(MAKE_DIRECTORY "${DST}/${d}")
  endif()
endforeach()
