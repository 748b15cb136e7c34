# Easelwin's PCX, TGA, JPEG, ICO/CUR readers and metafile renderer (included
# from fuzz/CMakeLists.txt):
#   cmake --build build-fuzz --target fuzz_easelwin_formats
#   build-fuzz/fuzz/fuzz_easelwin_formats easelwin/imageio/tests/data
# The target compiles the readers itself so that they carry the fuzzer's
# coverage instrumentation.
file(GLOB easelwin_formats_srcs ${PROJECT_SOURCE_DIR}/easelwin/imageio/*.cpp
     ${PROJECT_SOURCE_DIR}/platform/dib/src/*.cpp)
# Scanning reads no file.
list(FILTER easelwin_formats_srcs EXCLUDE REGEX "Ieacquire\\.cpp$")
add_executable(fuzz_easelwin_formats ${CMAKE_CURRENT_LIST_DIR}/fuzz_easelwin_formats.cpp ${easelwin_formats_srcs})
target_compile_options(fuzz_easelwin_formats PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_options(fuzz_easelwin_formats PRIVATE -fsanitize=fuzzer,address,undefined)
target_include_directories(fuzz_easelwin_formats PRIVATE ${PROJECT_SOURCE_DIR}/easelwin/imageio
                           ${PROJECT_SOURCE_DIR}/platform/dib/src)
target_link_libraries(fuzz_easelwin_formats PRIVATE PNG::PNG JPEG::JPEG ZLIB::ZLIB Qt6::Gui)
