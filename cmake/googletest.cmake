# GoogleTest for the suites: the machine's built library, or, where none is
# built for the target (the Windows cross build), the machine's GoogleTest
# sources built with the project's compiler.
find_package(GTest QUIET)
if(NOT GTest_FOUND)
  set(KESTREL_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")
  if(NOT EXISTS ${KESTREL_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "No GoogleTest for this target and no sources in ${KESTREL_GOOGLETEST_SOURCE}")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(${KESTREL_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Not our code: built without the project's warnings-as-errors.
  # As with the machine's library, the mock headers come with GoogleTest's.
  target_include_directories(gtest SYSTEM INTERFACE ${KESTREL_GOOGLETEST_SOURCE}/googlemock/include)
  foreach(target IN ITEMS gtest gtest_main gmock gmock_main)
    set_target_properties(${target} PROPERTIES COMPILE_OPTIONS "")
    if(NOT TARGET GTest::${target})
      add_library(GTest::${target} ALIAS ${target})
    endif()
  endforeach()
endif()
