# The build's identity as git describes the checkout, or what a packager without git sets. Only
# build_identity.cpp sees it, so a new commit recompiles that one file; configuring again at
# every commit (the reflog changes) keeps it true.
set(QB_BUILD_IDENTITY "" CACHE STRING "The build's identity in replays (default: git describe)")
set(qb_identity "${QB_BUILD_IDENTITY}")
if(qb_identity STREQUAL "")
  set(qb_identity unknown)
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} describe --always --tags --dirty
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} RESULT_VARIABLE described
      OUTPUT_VARIABLE description OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --git-path logs/HEAD
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE reflog
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(described EQUAL 0 AND NOT description STREQUAL "")
      set(qb_identity "${description}")
    endif()
    if(NOT reflog STREQUAL "")
      get_filename_component(reflog "${reflog}" ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
      if(EXISTS "${reflog}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${reflog}")
      endif()
    endif()
  endif()
endif()
string(SUBSTRING "${qb_identity}" 0 64 qb_identity)
set_source_files_properties(replay/build_identity.cpp PROPERTIES
  COMPILE_DEFINITIONS QB_BUILD_IDENTITY="${qb_identity}")
