# Copies SOURCE to DEST unless DEST already exists (as a file, a folder or anything else).
if(NOT EXISTS "${DEST}" AND NOT IS_SYMLINK "${DEST}")
    get_filename_component(dest_dir "${DEST}" DIRECTORY)
    file(MAKE_DIRECTORY "${dest_dir}")
    file(COPY_FILE "${SOURCE}" "${DEST}")
    message(STATUS "Placed the default word list at ${DEST}")
endif()
