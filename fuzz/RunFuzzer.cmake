# One short, repeatable fuzz run: cmake -DFUZZER= -DWORK_CORPUS= -DSEED_CORPUS=
# -DARTIFACTS= -DSECONDS= -DINPUT_SECONDS= -P RunFuzzer.cmake
# An input that runs longer than INPUT_SECONDS is a hang, and fails the run.
# The work corpus starts empty every time so that the run depends only on the seeds and
# the fixed seed; the committed seeds are only read.
file(REMOVE_RECURSE ${WORK_CORPUS})
file(MAKE_DIRECTORY ${WORK_CORPUS})
get_filename_component(artifact_dir ${ARTIFACTS} DIRECTORY)
file(MAKE_DIRECTORY ${artifact_dir})
execute_process(COMMAND ${FUZZER} -seed=1 -max_total_time=${SECONDS} -timeout=${INPUT_SECONDS}
                        -print_final_stats=1
                        -artifact_prefix=${ARTIFACTS} ${WORK_CORPUS} ${SEED_CORPUS}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${FUZZER} failed (${result}); the input is under ${artifact_dir}")
endif()
