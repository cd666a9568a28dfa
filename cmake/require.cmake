# What an enabled part needs must be there: a missing program fails the configure with
# the Debian package that brings it and the option that turns the part off, instead of
# leaving the part out unnoticed.
function(zintra_require_program variable package option)
  find_program(${variable} NAMES ${ARGN})
  if(NOT ${variable})
    list(GET ARGN 0 name)
    message(FATAL_ERROR "${name} not found: install ${package}, or configure with -D${option}=OFF")
  endif()
endfunction()

# The same for a library found with find_package or pkg-config.
function(zintra_require_found found what package option)
  if(NOT ${found})
    message(FATAL_ERROR "${what} not found: install ${package}, or configure with -D${option}=OFF")
  endif()
endfunction()
