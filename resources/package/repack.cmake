# Run by cpack on the package it made: packs it again with dpkg-deb, so that the same
# sources give the same package on any machine. cpack counts Installed-Size from what its
# folders take on disk, which differs from one file system to another: here it is counted
# as Debian does (each file's KiB rounded up, 1 KiB for each folder). Every file gets the
# release's time (CPACK_LUMORA_SOURCE_DATE_EPOCH), and dpkg-deb gives every file to root,
# puts them in the order of their names and dates its members from the same time.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
    if(NOT deb MATCHES "\\.deb$")
        continue()
    endif()
    set(tree "${deb}.tree")
    file(REMOVE_RECURSE "${tree}")
    execute_process(COMMAND "${CPACK_LUMORA_DPKG_DEB}" --raw-extract "${deb}" "${tree}"
                    COMMAND_ERROR_IS_FATAL ANY)

    set(kib 0)
    file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${tree}" "${tree}/*")
    foreach(entry IN LISTS entries)
        if(entry MATCHES "^DEBIAN(/|$)")
            continue()
        endif()
        if(IS_DIRECTORY "${tree}/${entry}" OR IS_SYMLINK "${tree}/${entry}")
            math(EXPR kib "${kib} + 1")
        else()
            file(SIZE "${tree}/${entry}" bytes)
            math(EXPR kib "${kib} + (${bytes} + 1023) / 1024")
        endif()
    endforeach()
    file(READ "${tree}/DEBIAN/control" control)
    string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${kib}\n" control
           "${control}")
    file(WRITE "${tree}/DEBIAN/control" "${control}")

    execute_process(COMMAND find "${tree}" -exec touch -h -d "@${CPACK_LUMORA_SOURCE_DATE_EPOCH}" {} +
                    COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env
                            "SOURCE_DATE_EPOCH=${CPACK_LUMORA_SOURCE_DATE_EPOCH}"
                            "${CPACK_LUMORA_DPKG_DEB}" --root-owner-group -Zgzip --build
                            "${tree}" "${deb}"
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE "${tree}")
endforeach()
