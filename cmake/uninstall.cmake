# Removes exactly the files that the last `cmake --install` of a build wrote, as its
# install_manifest.txt lists them; give the same DESTDIR as the install, if any. Folders
# stay: the hack's folder and the manual's belong to the system. Run by the build's
# `uninstall` target as
#   cmake -DMANIFEST=BUILD/install_manifest.txt -P cmake/uninstall.cmake
if(NOT MANIFEST OR NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "No install manifest ${MANIFEST}: nothing was installed from this build")
endif()
file(STRINGS "${MANIFEST}" installed)
set(removed 0)
foreach(listed IN LISTS installed)
  set(file "$ENV{DESTDIR}${listed}")
  if(IS_SYMLINK "${file}" OR EXISTS "${file}")
    file(REMOVE "${file}")
    if(IS_SYMLINK "${file}" OR EXISTS "${file}")
      message(FATAL_ERROR "Could not remove ${file}")
    endif()
    message(STATUS "Removed ${file}")
    math(EXPR removed "${removed} + 1")
  else()
    message(STATUS "Already gone: ${file}")
  endif()
endforeach()
message(STATUS "Removed ${removed} installed files")
