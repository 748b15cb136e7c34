# Helpers shared by every folder of the build.
#
# Sources are picked up by folder, so adding a unit means adding its .cpp/.h
# beside the others; no list has to be edited.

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
endfunction()

# suite_tests(NAME DIR DEPS ...)
#   One test program of every .cpp in DIR, run through ctest. The main
#   function creates a QApplication (offscreen unless a platform is set),
#   so widget tests need no set-up of their own.
function(suite_tests name dir)
  if(NOT SUITE_TESTS)
    return()
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} suite_testmain GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/${dir}/data")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300)
endfunction()

# suite_program(NAME DIR DEPS ...)
#   The executable of one program, from every .cpp in DIR.
function(suite_program name dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.qrc)
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} Qt6::Widgets)
  target_precompile_headers(${name} REUSE_FROM suite_qt_pch)
endfunction()
