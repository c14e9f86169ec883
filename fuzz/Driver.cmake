# Included from the main build: builds this folder as its own clang project in
# <build>/fuzz-build when the tests run, then runs each fuzz target for a few seconds
# with a fixed seed from the committed seeds.

find_program(LEXITILE_FUZZ_CXX NAMES clang++-14 clang++)
if(NOT LEXITILE_FUZZ_CXX)
    message(STATUS "clang++ not found: the fuzz targets are not built")
    return()
endif()

set(LEXITILE_FUZZ_BUILD_DIR ${CMAKE_BINARY_DIR}/fuzz-build)
set(LEXITILE_FUZZ_TEST_SECONDS 5 CACHE STRING "How long the test run runs each fuzz target")
get_filename_component(fuzz_root ${CMAKE_CURRENT_SOURCE_DIR}/.. ABSOLUTE)

set(fuzz_build_command
    ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}
    -DBUILD_DIR=${LEXITILE_FUZZ_BUILD_DIR} -DCXX=${LEXITILE_FUZZ_CXX}
    -DGENERATOR=${CMAKE_GENERATOR} -DQT_DIR=${Qt6_DIR}
    -DFUZZ_SECONDS=${LEXITILE_FUZZ_SECONDS} -DFUZZ_INPUT_SECONDS=${LEXITILE_FUZZ_INPUT_SECONDS}
    -P ${CMAKE_CURRENT_SOURCE_DIR}/BuildFuzzers.cmake)

if(LEXITILE_BUILD_TESTS)
    add_test(NAME fuzz_build COMMAND ${fuzz_build_command})
    set_tests_properties(fuzz_build PROPERTIES FIXTURES_SETUP lexitile_fuzzers TIMEOUT 900)
    foreach(target IN LISTS LEXITILE_FUZZ_TARGETS)
        set(work_corpus ${LEXITILE_FUZZ_BUILD_DIR}/test-corpus/${target})
        add_test(NAME ${target}
                 COMMAND ${CMAKE_COMMAND} -E env
                         "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
                         "LSAN_OPTIONS=suppressions=${fuzz_root}/tests/lsan.supp:print_suppressions=0"
                         ${CMAKE_COMMAND}
                         -DFUZZER=${LEXITILE_FUZZ_BUILD_DIR}/${target}
                         -DWORK_CORPUS=${work_corpus}
                         -DSEED_CORPUS=${fuzz_root}/tests/fuzz-corpus/${target}
                         -DARTIFACTS=${LEXITILE_FUZZ_BUILD_DIR}/artifacts/${target}-
                         -DSECONDS=${LEXITILE_FUZZ_TEST_SECONDS}
                         -DINPUT_SECONDS=${LEXITILE_FUZZ_INPUT_SECONDS}
                         -P ${CMAKE_CURRENT_SOURCE_DIR}/RunFuzzer.cmake)
        set_tests_properties(${target} PROPERTIES FIXTURES_REQUIRED lexitile_fuzzers
                             TIMEOUT 300)
    endforeach()
endif()

add_custom_target(fuzz-run
    COMMAND ${fuzz_build_command}
    COMMAND ${CMAKE_COMMAND} --build ${LEXITILE_FUZZ_BUILD_DIR} --target fuzz-run
    USES_TERMINAL VERBATIM)
