# Helpers shared by the tree's CMake files.
#
# Every library target collects the sources of its folders with a glob, so that adding a file
# needs no edit of a CMake file.

# figurette_library(NAME DIRS dir... [QT])
function(figurette_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT sources)
    # An empty subsystem still exists as a target so that others can link it.
    set(sources "${PROJECT_SOURCE_DIR}/cmake/empty.cpp")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
endfunction()

# figurette_test(NAME DIRS dir... LIBS lib... [SUPPORT lib]): one GoogleTest executable per test
# folder, with the doubles of figurette_test_support or of the given support library.
function(figurette_test name)
  # A fuzz build makes the doubles only, for its targets.
  if(NOT FIGURETTE_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "SUPPORT" "DIRS;LIBS" ${ARGN})
  if(NOT ARG_SUPPORT)
    set(ARG_SUPPORT figurette_test_support)
  endif()
  set(sources "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  # The doubles stand in for services the core calls; they are linked whole, so that a double
  # is there whichever library's object file needs it, and first, so that the core code they
  # call comes after them and the platform's services after that.
  target_link_libraries(${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${ARG_SUPPORT}>" ${ARG_LIBS}
                        GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
