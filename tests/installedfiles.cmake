# Installs the build into an empty folder, then checks what the desktop reads from it with the
# desktop's own validators: the desktop entry, the AppStream data (with the entry and icon it
# names), the manual page, and the icon being square.
# Run with -DBUILD_DIR=... -DPREFIX=... -DAPP_ID=... -P installedfiles.cmake

function(run what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${what} failed (${status}):\n${out}${err}")
    endif()
    set(output "${out}${err}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${PREFIX})
run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})

set(desktop_file ${PREFIX}/share/applications/${APP_ID}.desktop)
set(metainfo ${PREFIX}/share/metainfo/${APP_ID}.metainfo.xml)
set(icon ${PREFIX}/share/icons/hicolor/scalable/apps/${APP_ID}.svg)
set(manual ${PREFIX}/share/man/man6/quizora.6.gz)
foreach(file IN ITEMS ${PREFIX}/bin/quizora ${desktop_file} ${metainfo} ${icon} ${manual})
    if(NOT EXISTS ${file})
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()

# Hints are advice; errors and warnings fail.
run("desktop-file-validate" desktop-file-validate ${desktop_file})
if(output MATCHES "error:|warning:")
    message(FATAL_ERROR "desktop-file-validate:\n${output}")
endif()
run("appstreamcli validate" appstreamcli validate --no-net ${metainfo})
run("appstreamcli validate-tree" appstreamcli validate-tree --no-net ${PREFIX})

# groff prints a warning for every mistake in the page; there must be none.
execute_process(COMMAND gzip -dc ${manual} COMMAND groff -man -ww -z
    RESULT_VARIABLE status ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "the manual page does not format cleanly:\n${warnings}")
endif()

file(READ ${icon} svg)
if(NOT svg MATCHES "viewBox=\"0 0 ([0-9]+) ([0-9]+)\"" OR NOT CMAKE_MATCH_1 EQUAL CMAKE_MATCH_2)
    message(FATAL_ERROR "the icon is not square")
endif()
file(READ ${desktop_file} entry)
if(NOT entry MATCHES "\nIcon=${APP_ID}\n")
    message(FATAL_ERROR "the desktop entry does not name the icon ${APP_ID}")
endif()
message(STATUS "installed files are valid")
