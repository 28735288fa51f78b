# Adds every direct sub-folder of DIR that has a CMakeLists.txt, so that a new
# subsystem folder joins the build without touching the files above it.
function(quorvel_add_subdirectories dir)
  file(GLOB children LIST_DIRECTORIES true "${dir}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${child}" AND EXISTS "${child}/CMakeLists.txt"
       AND NOT child STREQUAL "${CMAKE_SOURCE_DIR}/src/platform"
       AND NOT child STREQUAL "${CMAKE_SOURCE_DIR}/tests/support")
      add_subdirectory("${child}")
    endif()
  endforeach()
endfunction()
