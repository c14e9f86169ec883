# The fuzz targets themselves, built with clang. The libraries are compiled again here
# from their sources, instrumented for coverage and with ASan and UBSan.

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "The fuzz targets need clang: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_AUTOMOC ON)

get_filename_component(LEXITILE_ROOT ${CMAKE_CURRENT_SOURCE_DIR}/.. ABSOLUTE)
set(LEXITILE_FUZZ_CORPUS_DIR ${LEXITILE_ROOT}/tests/fuzz-corpus)

find_package(Qt6 6.4 REQUIRED COMPONENTS Core)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LEXITILE_XXHASH REQUIRED IMPORTED_TARGET libxxhash)

set(fuzz_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all)
add_compile_options(-O1 -g -fno-omit-frame-pointer ${fuzz_sanitizers}
                    -fsanitize=fuzzer-no-link -Wall -Wextra -Wpedantic -Wshadow)
add_link_options(${fuzz_sanitizers})

# Every source of the libraries the search needs, so that a file added there is fuzzed too.
file(GLOB fuzz_library_sources CONFIGURE_DEPENDS
     ${LEXITILE_ROOT}/src/combinatorics/*.cpp
     ${LEXITILE_ROOT}/src/game/*.cpp
     ${LEXITILE_ROOT}/src/words/*.cpp
     ${LEXITILE_ROOT}/src/search/*.cpp)
add_library(lexitile_fuzz_libs STATIC ${fuzz_library_sources}
            ${LEXITILE_ROOT}/tests/search/oracle.cpp)
target_include_directories(lexitile_fuzz_libs PUBLIC ${LEXITILE_ROOT}/src
                           ${LEXITILE_ROOT}/tests/search)
target_link_libraries(lexitile_fuzz_libs PUBLIC Qt6::Core PkgConfig::LEXITILE_XXHASH)

foreach(target IN LISTS LEXITILE_FUZZ_TARGETS)
    add_executable(${target} ${target}.cpp)
    target_link_libraries(${target} PRIVATE lexitile_fuzz_libs)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
endforeach()

# Each target for LEXITILE_FUZZ_SECONDS, from its committed seeds; what it learns goes to
# a corpus folder of this build, crashes and inputs that run longer than
# LEXITILE_FUZZ_INPUT_SECONDS (hangs) to artifacts/.
set(fuzz_run_commands)
foreach(target IN LISTS LEXITILE_FUZZ_TARGETS)
    list(APPEND fuzz_run_commands
         COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/corpus/${target}
                 ${CMAKE_BINARY_DIR}/artifacts
         COMMAND $<TARGET_FILE:${target}> -max_total_time=${LEXITILE_FUZZ_SECONDS}
                 -timeout=${LEXITILE_FUZZ_INPUT_SECONDS}
                 -artifact_prefix=${CMAKE_BINARY_DIR}/artifacts/${target}-
                 ${CMAKE_BINARY_DIR}/corpus/${target} ${LEXITILE_FUZZ_CORPUS_DIR}/${target})
endforeach()
add_custom_target(fuzz-run ${fuzz_run_commands} DEPENDS ${LEXITILE_FUZZ_TARGETS}
                  USES_TERMINAL VERBATIM)
