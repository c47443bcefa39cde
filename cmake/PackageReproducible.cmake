# Makes the package the same bytes for the same commit, whenever, in whatever order and under
# whatever umask its files were built. CPack runs this script three times:
# - as the project's CPack settings: SOURCE_DATE_EPOCH, the time the archives carry, is the
#   last commit's (the newest release's date outside a clone) unless already set;
# - before packaging: every staged file and folder gets that time, and folders the usual
#   permissions instead of the umask's;
# - after packaging: the members of the .deb's ar archive, written with the umask's
#   permissions, get the usual ones.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_GYROVANT_SOURCE_DIR}" log -1 --format=%ct
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE failed ERROR_QUIET)
  if(failed OR NOT epoch MATCHES "^[0-9]+$")
    set(epoch ${CPACK_GYROVANT_RELEASE_EPOCH})
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()

if(CPACK_PACKAGE_FILES)
  foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "\\.deb$")
      continue()
    endif()
    # Each member's 60-byte header follows the 8-byte "!<arch>\n": its mode at byte 40, its
    # size at byte 48; members are padded to an even length.
    file(SIZE "${package}" size)
    set(offset 8)
    while(offset LESS size)
      file(READ "${package}" header OFFSET ${offset} LIMIT 60)
      string(SUBSTRING "${header}" 48 10 length)
      string(STRIP "${length}" length)
      if(NOT length MATCHES "^[0-9]+$")
        message(FATAL_ERROR "${package}: not an ar archive at byte ${offset}")
      endif()
      math(EXPR mode_at "${offset} + 40")
      execute_process(COMMAND sh -c "printf '100644  ' | dd of=\"$0\" bs=1 seek=$1 conv=notrunc status=none"
                              "${package}" ${mode_at}
                      COMMAND_ERROR_IS_FATAL ANY)
      math(EXPR offset "${offset} + 60 + ${length} + ${length} % 2")
    endwhile()
  endforeach()
elseif(CPACK_TEMPORARY_INSTALL_DIRECTORY AND IS_DIRECTORY "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
  execute_process(COMMAND find "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" -type d -exec chmod 0755 {} +
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND find "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" -exec
                          touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" {} +
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
