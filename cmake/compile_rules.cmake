# kestrel_apply_compile_rules(<list file>)
# Links kestrel_compile_rules to every library and program defined in the
# project's folders, so that no CMakeLists.txt has to remember it, and writes
# what the layers test reads of the build: each of these targets with its
# folder, its links to other targets of ours, and the folders the targets
# expose to their users' include paths.
#   target <name> <folder>
#   link <name> <linked target>
#   include <folder>
# Folders are relative to the project's source folder ("." for the top).

function(_kestrel_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _kestrel_targets_below(${sub} sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(kestrel_apply_compile_rules list_file)
  _kestrel_targets_below(${PROJECT_SOURCE_DIR} all_targets)
  set(ours)
  foreach(target IN LISTS all_targets)
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(type ${target} TYPE)
    # The top folder defines the rules target itself; a cross build's
    # GoogleTest comes from outside the project.
    if(dir STREQUAL PROJECT_SOURCE_DIR OR NOT dir MATCHES "^${PROJECT_SOURCE_DIR}/" OR type STREQUAL "UTILITY")
      continue()
    endif()
    list(APPEND ours ${target})
  endforeach()

  set(lines)
  set(include_folders)
  foreach(target IN LISTS ours)
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(type ${target} TYPE)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
    string(APPEND lines "target ${target} ${folder}\n")
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(links ${target} LINK_LIBRARIES)
    endif()
    foreach(link IN LISTS links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(link IN_LIST ours)
        string(APPEND lines "link ${target} ${link}\n")
      endif()
    endforeach()
    get_target_property(includes ${target} INTERFACE_INCLUDE_DIRECTORIES)
    foreach(include IN LISTS includes)
      if(include MATCHES "^${PROJECT_SOURCE_DIR}(/|$)" AND NOT include MATCHES "\\$<")
        file(RELATIVE_PATH include_folder ${PROJECT_SOURCE_DIR} ${include})
        if(include_folder STREQUAL "")
          set(include_folder ".")
        endif()
        list(APPEND include_folders ${include_folder})
      endif()
    endforeach()
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      target_link_libraries(${target} PRIVATE kestrel_compile_rules)
    endif()
  endforeach()
  list(REMOVE_DUPLICATES include_folders)
  foreach(include_folder IN LISTS include_folders)
    string(APPEND lines "include ${include_folder}\n")
  endforeach()
  file(WRITE ${list_file} "${lines}")
endfunction()
