# cmake -DBUILD_DIR=<build> -DPREFIX=<empty-able folder> -P check_install_tree.cmake
#
# Installs BUILD_DIR into PREFIX and checks that the desktop entry, the program it starts,
# its icon and the Civ3 save file type it opens all arrive there and agree with each other.
# desktop-file-validate and update-mime-database are used where they are installed.

set(failures "")
macro(fail message)
    string(APPEND failures "  ${message}\n")
endmacro()

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DESTDIR
                        ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}")
endif()

set(share "${PREFIX}/share")
set(entry "${share}/applications/vexmoor.desktop")
set(mime_package "${share}/mime/packages/vexmoor.xml")
foreach(path "${PREFIX}/bin/vexmoor" "${entry}" "${mime_package}")
    if(NOT EXISTS "${path}")
        fail("missing ${path}")
    endif()
endforeach()
if(failures)
    message(FATAL_ERROR "Install tree incomplete:\n${failures}")
endif()

# The entry's Exec, Icon and MimeType name what was installed.
file(STRINGS "${entry}" lines)
foreach(key Exec Icon MimeType)
    set(${key} "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^${key}=(.*)$")
            set(${key} "${CMAKE_MATCH_1}")
        endif()
    endforeach()
endforeach()
if(NOT Exec MATCHES "^([^ ]+) %f$")
    fail("Exec does not take one file: '${Exec}'")
elseif(NOT EXISTS "${PREFIX}/bin/${CMAKE_MATCH_1}")
    fail("Exec starts '${CMAKE_MATCH_1}', which is not in ${PREFIX}/bin")
endif()
if(Icon STREQUAL "" OR NOT EXISTS "${share}/icons/hicolor/scalable/apps/${Icon}.svg")
    fail("no scalable icon for Icon='${Icon}'")
endif()
set(save_type "")
if(MimeType MATCHES "^([^;]+);$")
    set(save_type "${CMAKE_MATCH_1}")
else()
    fail("MimeType is not one type: '${MimeType}'")
endif()

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
    execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${entry}"
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0 OR out MATCHES "(error|warning):")
        fail("desktop-file-validate rejects the entry:\n${out}")
    endif()
else()
    message(STATUS "desktop-file-validate not installed; the entry is not validated")
endif()

# update-mime-database reads the package file as a desktop does; it reports a file it cannot
# parse but still exits with 0.
find_program(UPDATE_MIME_DATABASE update-mime-database)
if(UPDATE_MIME_DATABASE)
    execute_process(COMMAND "${UPDATE_MIME_DATABASE}" "${share}/mime"
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0 OR out MATCHES "[Ff]ailed|[Ee]rror")
        fail("update-mime-database rejects ${mime_package}:\n${out}")
    endif()
    # The type file it writes back holds the globs it understood.
    set(type_file "${share}/mime/${save_type}.xml")
    if(NOT EXISTS "${type_file}")
        fail("update-mime-database knows no type ${save_type}")
    else()
        file(READ "${type_file}" type_xml)
        foreach(extension sav SAV)
            if(NOT type_xml MATCHES "<glob pattern=\"\\*\\.${extension}\"[ />]")
                fail("${save_type} does not claim *.${extension}:\n${type_xml}")
            endif()
        endforeach()
    endif()
else()
    message(STATUS "update-mime-database not installed; the file type is not checked")
endif()

if(failures)
    message(FATAL_ERROR "Install tree check failed:\n${failures}")
endif()
