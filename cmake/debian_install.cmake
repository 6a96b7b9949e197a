# kestrel_install_debian_packages("<packages>"): installs Debian packages the
# build lacks when it runs as root on a machine with apt-get, and otherwise
# stops with the command that would install them. Used by the presets'
# dependency provider (debian_packages.cmake) and the Windows toolchain file.
option(KESTREL_INSTALL_PACKAGES "Install missing Debian packages when the build runs as root" ON)

function(kestrel_install_debian_packages packages)
  find_program(KESTREL_APT_GET apt-get)
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REPLACE " " ";" package_list "${packages}")
  if(NOT KESTREL_INSTALL_PACKAGES OR NOT KESTREL_APT_GET OR NOT uid STREQUAL "0")
    message(FATAL_ERROR "The build needs the Debian package(s) ${packages}; install them with\n"
                        "  sudo apt-get install -y ${packages}")
  endif()
  message(STATUS "Installing the Debian package(s) ${packages} (the build runs as root)")
  set(ENV{DEBIAN_FRONTEND} noninteractive)
  execute_process(COMMAND ${KESTREL_APT_GET} install -y -qq ${package_list} RESULT_VARIABLE failed
                  OUTPUT_QUIET)
  if(failed)
    # A fresh machine may have no package lists yet.
    execute_process(COMMAND ${KESTREL_APT_GET} update -qq OUTPUT_QUIET)
    execute_process(COMMAND ${KESTREL_APT_GET} install -y -qq ${package_list} RESULT_VARIABLE failed
                    OUTPUT_QUIET)
  endif()
  if(failed)
    message(FATAL_ERROR "Installing ${packages} failed; install them with\n"
                        "  sudo apt-get install -y ${packages}")
  endif()
endfunction()
