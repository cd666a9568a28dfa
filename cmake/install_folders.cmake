# Notes, before an install writes anything, the folders it is about to make under the
# given destinations in install_folders.txt beside install_manifest.txt, so that the
# uninstall target takes them away again once empty (and leaves every folder that was
# there before). Several parts may call it; each adds to the list.
function(zintra_note_install_folders)
  install(CODE "set(zintra_destinations \"${ARGN}\")
    set(zintra_folder_list \"${CMAKE_BINARY_DIR}/install_folders.txt\")")
  install(CODE [[
    set(new_folders "")
    if(EXISTS "${zintra_folder_list}")
      file(STRINGS "${zintra_folder_list}" new_folders)
      list(FILTER new_folders EXCLUDE REGEX "^$")
    endif()
    foreach(destination IN LISTS zintra_destinations)
      get_filename_component(folder "${destination}" ABSOLUTE BASE_DIR "${CMAKE_INSTALL_PREFIX}")
      set(parent "")
      while(NOT IS_DIRECTORY "$ENV{DESTDIR}${folder}" AND NOT folder STREQUAL parent)
        list(APPEND new_folders "${folder}")
        set(parent "${folder}")
        get_filename_component(folder "${folder}" DIRECTORY)
      endwhile()
    endforeach()
    list(REMOVE_DUPLICATES new_folders)
    list(JOIN new_folders "
" text)
    file(WRITE "${zintra_folder_list}" "${text}
")
  ]])
endfunction()
