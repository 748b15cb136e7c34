# Helpers shared by every folder of the build.
#
# Sources are picked up by folder, so adding a unit means adding its .cpp/.h
# beside the others; no list has to be edited.

# suite_light_opt(TARGET)
#   The window code and test code of a sanitizer build compile at -O0
#   (SUITE_LIGHT_OPT); a target that reuses a precompiled header must match
#   the header's own target in this.
function(suite_light_opt name)
  if(SUITE_LIGHT_OPT)
    target_compile_options(${name} PRIVATE ${SUITE_LIGHT_OPT})
  endif()
endfunction()

# suite_library(NAME DIR [QT] [DEPS ...])
#   A static library of every .cpp in DIR. QT links Qt Widgets and gives the
#   target the shared precompiled Qt header.
function(suite_library name dir)
  cmake_parse_arguments(ARG "QT" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  file(GLOB extras CONFIGURE_DEPENDS ${dir}/*.h ${dir}/*.qrc)
  if(NOT srcs)
    # A folder whose units have not arrived yet.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${dir})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    if(ARG_QT)
      target_link_libraries(${name} INTERFACE Qt6::Widgets Qt6::PrintSupport)
    endif()
    return()
  endif()
  add_library(${name} STATIC ${srcs} ${extras})
  target_include_directories(${name} PUBLIC ${dir})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(ARG_QT)
    target_link_libraries(${name} PUBLIC Qt6::Widgets Qt6::PrintSupport)
    target_precompile_headers(${name} REUSE_FROM suite_qt_pch)
    suite_light_opt(${name})
  endif()
endfunction()

# suite_engine_library(NAME DIR [EXCEPT name ...] [DEPS ...])
#   An engine library: every .cpp in DIR (but the units EXCEPT names, by base
#   name). It links no Qt Widgets and gets no precompiled Qt header; a widget
#   header reached from one of its sources stops the compile at the guard's
#   own message.
# suite_window_library(NAME DIR [DEPS ...])
#   A window library: every .cpp and .qrc in DIR, over Qt Widgets.
function(suite_engine_library name dir)
  cmake_parse_arguments(ARG "" "" "EXCEPT;DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
  foreach(unit ${ARG_EXCEPT})
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${unit}.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${unit}.h)
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${dir})
  target_include_directories(${name} BEFORE PRIVATE ${PROJECT_SOURCE_DIR}/cmake/engine-guard)
  # The guard's #error is the first error of such a compile; stop there.
  target_compile_options(${name} PRIVATE -Wfatal-errors)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

function(suite_window_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h
                                   ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.qrc)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${dir})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} Qt6::Widgets Qt6::PrintSupport)
  target_precompile_headers(${name} REUSE_FROM suite_qt_pch)
  suite_light_opt(${name})
endfunction()

# suite_tests(NAME DIR DEPS ... [PATHS MACRO VALUE ...])
#   One test program of every .cpp in DIR, run through ctest. The main
#   function creates a QApplication (offscreen unless a platform is set),
#   so widget tests need no set-up of their own. TEST_DATA_DIR (DIR/data)
#   and each PATHS macro (its value may be a generator expression such as
#   $<TARGET_FILE:prog>) read as a const char* path in the tests; the
#   values live in one generated unit, so the test units' compile commands
#   hold no path of this checkout and a compiler cache shares them between
#   checkouts. The test units share a precompiled header of GoogleTest (and
#   the common Qt classes when a dependency is a window library).
function(suite_tests name dir)
  if(NOT SUITE_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "PATHS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  if(NOT srcs)
    return()
  endif()
  set(entries "  {\"TEST_DATA_DIR\", \"${CMAKE_CURRENT_SOURCE_DIR}/${dir}/data\"},\n")
  set(macros TEST_DATA_DIR)
  set(paths ${ARG_PATHS})
  while(paths)
    list(POP_FRONT paths macro value)
    string(APPEND entries "  {\"${macro}\", \"${value}\"},\n")
    list(APPEND macros ${macro})
  endwhile()
  set(pathsUnit ${CMAKE_CURRENT_BINARY_DIR}/${name}_paths.cpp)
  file(GENERATE OUTPUT ${pathsUnit} CONTENT
"// Made by suite_tests: the paths of this checkout for ${name}.
#include \"TestPaths.h\"

#include <cstring>

namespace testsupport {

const char* TestPath(const char* name)
{
    static const struct {
        const char* name;
        const char* path;
    } kPaths[] = {
${entries}    };
    for (const auto& p : kPaths)
        if (std::strcmp(p.name, name) == 0)
            return p.path;
    return \"\";
}

} // namespace testsupport
")
  add_executable(${name} ${srcs} ${pathsUnit})
  set_source_files_properties(${pathsUnit} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  target_link_libraries(${name} PRIVATE ${ARG_UNPARSED_ARGUMENTS} suite_testmain GTest::gtest GTest::gmock)
  foreach(macro ${macros})
    target_compile_definitions(${name} PRIVATE "${macro}=::testsupport::TestPath(\"${macro}\")")
  endforeach()
  # Over a window library, the precompiled header with the Qt classes.
  set(pch suite_test_pch)
  foreach(dep ${ARG_UNPARSED_ARGUMENTS})
    if(TARGET ${dep})
      get_target_property(reuse ${dep} PRECOMPILE_HEADERS_REUSE_FROM)
      if(reuse STREQUAL "suite_qt_pch")
        set(pch suite_test_qt_pch)
      endif()
    endif()
  endforeach()
  target_precompile_headers(${name} REUSE_FROM ${pch})
  suite_light_opt(${name})
  # ctest lists the program's tests when it runs and adds one entry per
  # test suite (SuiteTestsAtCtest.cmake).
  set(atCtest ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  file(GENERATE OUTPUT ${atCtest} CONTENT
"set(SUITE_TEST_PROGRAM \"$<TARGET_FILE:${name}>\")
set(SUITE_TEST_PROGRAM_NAME \"${name}\")
set(SUITE_TEST_WORKDIR \"${CMAKE_CURRENT_BINARY_DIR}\")
set(SUITE_TEST_TIMEOUT 900)
include(\"${PROJECT_SOURCE_DIR}/cmake/SuiteTestsAtCtest.cmake\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${atCtest})
endfunction()

# suite_program(NAME DIR DEPS ...)
#   The executable of one program, from every .cpp in DIR.
function(suite_program name dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.qrc)
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} Qt6::Widgets)
  target_precompile_headers(${name} REUSE_FROM suite_qt_pch)
  suite_light_opt(${name})
endfunction()
