# cmake -DPROGRAM=<vexmoor> -DOUT=<vexmoor.1> -P manpage.cmake
#
# Writes the manual page vexmoor(1) from the program's own help: `vexmoor help` and each
# listed command's `--help`, set as they print (no fill), so the page says what the program
# says and cannot drift from it. Run at build time, after the program is built.
cmake_minimum_required(VERSION 3.25)

function(help_of out)
    execute_process(COMMAND "${PROGRAM}" ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE text
                    ERROR_VARIABLE error)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${PROGRAM} ${ARGN} failed (${rc}): ${error}")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Text set verbatim between .nf and .fi: backslashes and hyphens escaped, and a line that
# starts with a control character kept as text.
function(roff_verbatim out text)
    string(REPLACE "\\" "\\e" text "${text}")
    string(REPLACE "-" "\\-" text "${text}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
    set(${out} ".nf\n${text}.fi\n" PARENT_SCOPE)
endfunction()

help_of(version version)
string(STRIP "${version}" version)
help_of(help help)

# The commands are the lines "  NAME  summary" under "Commands:".
string(REGEX MATCH "\nCommands:\n(  [^\n]*\n)+" listing "${help}")
string(REGEX MATCHALL "\n  [a-z]+ " names "${listing}")

# The usage lines are the synopsis.
string(REGEX REPLACE "^Usage:[^\n]*\n( [^\n]*\n)*\n" "" overview "${help}")
roff_verbatim(overview "${overview}")
set(page ".TH VEXMOOR 1 \"\" \"${version}\" \"User Commands\"\n")
string(APPEND page ".SH NAME\nvexmoor \\- read a Civ3 save and judge its reloads\n")
string(APPEND page ".SH SYNOPSIS\n.B vexmoor\n[\\fIFILE\\fR]\n.br\n.B vexmoor\n")
string(APPEND page "\\fICOMMAND\\fR [\\fIOPTION\\fR]... [\\fIARGUMENT\\fR]...\n")
string(APPEND page ".SH DESCRIPTION\n${overview}")
string(APPEND page ".SH COMMANDS\n")
foreach(name IN LISTS names)
    string(STRIP "${name}" name)
    if(name STREQUAL "help" OR name STREQUAL "version")
        continue()  # told above, under DESCRIPTION
    endif()
    help_of(command_help ${name} --help)
    roff_verbatim(command_text "${command_help}")
    string(APPEND page ".SS ${name}\n${command_text}")
endforeach()
string(APPEND page ".SH EXIT STATUS\n")
string(APPEND page "0 on success; 1 when a save cannot be loaded or judged, a file or the ")
string(APPEND page "output cannot be written, or a folder holds no save; 2 for a command ")
string(APPEND page "line that cannot be used.\n")
string(APPEND page ".SH SEE ALSO\nThe README of the source distribution tells each ")
string(APPEND page "command and the window in full.\n")
file(WRITE "${OUT}" "${page}")
