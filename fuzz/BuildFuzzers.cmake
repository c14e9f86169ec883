# Configures and builds the fuzz project with clang: cmake -DSOURCE_DIR= -DBUILD_DIR=
# -DCXX= [-DGENERATOR=] [-DQT_DIR=] [-DFUZZ_SECONDS=] [-DFUZZ_INPUT_SECONDS=] -P BuildFuzzers.cmake
set(configure_args -S ${SOURCE_DIR} -B ${BUILD_DIR} -DCMAKE_CXX_COMPILER=${CXX})
if(GENERATOR)
    list(APPEND configure_args -G ${GENERATOR})
endif()
if(FUZZ_SECONDS)
    list(APPEND configure_args -DLEXITILE_FUZZ_SECONDS=${FUZZ_SECONDS})
endif()
if(FUZZ_INPUT_SECONDS)
    list(APPEND configure_args -DLEXITILE_FUZZ_INPUT_SECONDS=${FUZZ_INPUT_SECONDS})
endif()
if(QT_DIR)
    list(APPEND configure_args -DQt6_DIR=${QT_DIR})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} ${configure_args} COMMAND_ERROR_IS_FATAL ANY)
# A few jobs only: the other tests run at the same time.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} -j 4 COMMAND_ERROR_IS_FATAL ANY)
