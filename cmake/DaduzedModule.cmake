# daduzed_add_module(<Name> [PUBLIC_DEPS ...] [PRIVATE_DEPS ...] [RESOURCES ...] [EXCLUDE regex])
# A static library from every .cpp/.h below the calling folder.
function(daduzed_add_module name)
  cmake_parse_arguments(ARG "" "EXCLUDE" "PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  # Sources that go into another library (EXCLUDE: a regular expression on their paths).
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  set(cpp_sources ${sources})
  list(FILTER cpp_sources INCLUDE REGEX "\\.cpp$")
  if(NOT cpp_sources)
    return() # the module has no code yet
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  # One precompiled header for all modules (Support's): building one per module cost more than it saved.
  if(name STREQUAL "Support")
    target_precompile_headers(${name} PRIVATE
      <QtCore/QString> <QtCore/QList> <QtCore/QByteArray> <QtCore/QJsonObject> <QtCore/QJsonArray>
      <QtCore/QUrl> <QtCore/QUuid> <optional> <variant> <vector> <memory> <functional>)
  else()
    target_precompile_headers(${name} REUSE_FROM Support)
  endif()
endfunction()

# daduzed_add_tests(<Name> LIBS ...): one GoogleTest executable from every .cpp below the calling folder,
# with the shared test kit and its main.
function(daduzed_add_tests name)
  cmake_parse_arguments(ARG "" "" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/Kit/")
  set(cpp_sources ${sources})
  list(FILTER cpp_sources INCLUDE REGEX "\\.cpp$")
  foreach(lib IN LISTS ARG_LIBS)
    if(lib MATCHES "^[A-Za-z]+$" AND NOT TARGET ${lib})
      return() # the module under test has no code yet
    endif()
  endforeach()
  if(NOT cpp_sources)
    return()
  endif()
  add_executable(${name} ${sources})
  # Test files keep short file-local helper names (decode, rows, write...), which clash when merged.
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  target_link_libraries(${name} PRIVATE TestKit TestKitMain ${ARG_LIBS})
  target_precompile_headers(${name} REUSE_FROM TestKit)
  # Each test carries its module's name as a label: `ctest -L DesignSystem` runs that module's tests.
  string(REGEX REPLACE "Tests$" "" module ${name})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      LABELS ${module}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software;QT_LOGGING_RULES=qt.qpa.*=false"
      TIMEOUT 300)
endfunction()

# An on-demand library (MediaLibrary/, Mp4Library/): a shared library that programs load when they first need it
# (Platform/MediaLibrary.h), built from the given sources of other modules, with everything but its exports hidden,
# so that its copies of shared code are its own and never stand in for the program's. Installed in lib/daduzed;
# built whenever one of the LOADED_BY modules is.
#   daduzed_add_on_demand_library(name SOURCES ... LIBS ... LOADED_BY ...)
function(daduzed_add_on_demand_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LOADED_BY" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES
    OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    UNITY_BUILD OFF
    AUTOMOC OFF)
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL)
  # Every symbol it needs is in it or in the libraries it links: a missing one fails here, not when a program
  # loads it. (Sanitizer runtimes are linked into programs only, so fuzzing builds leave theirs open.)
  if(NOT DADUZED_FUZZ)
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
  install(TARGETS ${name} LIBRARY DESTINATION lib/daduzed)
  foreach(module IN LISTS ARG_LOADED_BY)
    add_dependencies(${module} ${name})
  endforeach()
endfunction()
