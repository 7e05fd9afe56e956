# cmake -DPROGRAM=<vexmoor> -DKEYS_PROGRAM=<vexmoor-report-keys> -DSCHEMA=<schema.json>
#       -DOUT=<vexmoor.1> -DMODULE=<window module> -DDATADIR=<share> -DDOCDIR=<doc>
#       -DZSH_DIR=<folder> -DFISH_DIR=<folder> -DHOMEPAGE=<url> -P manpage.cmake
#
# Writes the manual page vexmoor(1) at build time, after the program is built: the program's
# own help (`vexmoor help` and each listed command's `--help`, set as they print, no fill),
# so the page says what the program says and cannot drift from it; the keys of a report row
# as the core writes them (KEYS_PROGRAM), each with its description from the JSON Schema of
# a row; and the examples, exit status, environment and the installed files.
cmake_minimum_required(VERSION 3.25)

function(help_of out)
    execute_process(COMMAND "${PROGRAM}" ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE text
                    ERROR_VARIABLE error)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${PROGRAM} ${ARGN} failed (${rc}): ${error}")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Text as roff reads it: backslashes and hyphens escaped, and a line that starts with a
# control character kept as text.
function(roff_text out text)
    string(REPLACE "\\" "\\e" text "${text}")
    string(REPLACE "-" "\\-" text "${text}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Text set verbatim between .nf and .fi.
function(roff_verbatim out text)
    roff_text(text "${text}")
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

# Every key of a row, in the core's order.
execute_process(COMMAND "${KEYS_PROGRAM}" RESULT_VARIABLE rc OUTPUT_VARIABLE keys)
if(NOT rc EQUAL 0 OR keys STREQUAL "")
    message(FATAL_ERROR "${KEYS_PROGRAM} failed (${rc})")
endif()
string(REGEX MATCHALL "[^\n]+" keys "${keys}")
file(READ "${SCHEMA}" schema)
roff_text(docdir "${DOCDIR}")
string(APPEND page ".SH JSON KEYS\n")
string(APPEND page "With \\fB\\-\\-json\\fR, \\fBreport\\fR and \\fBwatch\\fR print one JSON ")
string(APPEND page "object per save, on one line, with these keys in this order; ")
string(APPEND page "\\fB\\-\\-csv\\fR has the same keys as its columns, the lists joined by ")
string(APPEND page "\";\". A save that could not be loaded has only \\fBfile\\fR and ")
string(APPEND page "\\fBerror\\fR, and a value the save does not hold is null. The JSON Schema ")
string(APPEND page "of a row is \\fI${docdir}/report\\-row.schema.json\\fR.\n")
foreach(key IN LISTS keys)
    string(JSON description ERROR_VARIABLE missing GET "${schema}" properties ${key} description)
    string(APPEND page ".TP\n.B ${key}\n")
    if(NOT missing)
        roff_text(description "${description}")
        string(APPEND page "${description}\n")
    endif()
endforeach()

string(APPEND page [[
.SH EXIT STATUS
.TP
.B 0
Success: every save was loaded and judged (a red light or a failed profile is a verdict,
not a failure).
.TP
.B 1
A save could not be loaded or judged, a file or the output could not be written, a folder
holds no save, or with \fB\-\-series\fR a series is not continuous.
.TP
.B 2
A command line that cannot be used: an unknown command or option, options that cannot go
together, a parameter that is not a number, a profile that is not valid.
.SH ENVIRONMENT
.TP
.B TZ
The time zone in which \fBfileTime\fR is written (with its offset from UTC) and the window
shows the file's date.
.SH EXAMPLES
Judge every save of a folder with the default parameters, as a table:
.PP
.RS
.nf
vexmoor report saves/
.fi
.RE
.PP
A competition's limits and rules, as CSV for a spreadsheet:
.PP
.RS
.nf
vexmoor report \-\-csv \-\-days 14 \-\-sessions 2 \-\-min\-minutes 45 \e
    \-\-profile league.json submitted/ > results.csv
.fi
.RE
.PP
One player's saves as one game: the interval between saves and whether they continue each
other:
.PP
.RS
.nf
vexmoor report \-\-series player7/
.fi
.RE
.PP
Print each save as the game writes it, while playing:
.PP
.RS
.nf
vexmoor watch \-\-json ~/Civ3/Saves/
.fi
.RE
.PP
Write a compressed save out expanded, for another tool:
.PP
.RS
.nf
vexmoor expand game.SAV game\-expanded.SAV
vexmoor expand game.SAV \- | other\-tool
.fi
.RE
]])

string(APPEND page ".SH FILES\n")
macro(file_entry path text)
    roff_text(entry_path "${path}")
    string(APPEND page ".TP\n.I ${entry_path}\n${text}\n")
endmacro()
file_entry("${MODULE}" "The window, loaded only to open it; the commands run without it.")
file_entry("${DATADIR}/applications/vexmoor.desktop"
           "The menu entry, which opens Civ3 saves (application/x\\-civ3\\-save).")
file_entry("${DATADIR}/mime/packages/vexmoor.xml" "The file type of Civ3 saves.")
file_entry("${DATADIR}/metainfo/org.vexmoor.vexmoor.metainfo.xml"
           "What software centres show of Vexmoor.")
file_entry("${DATADIR}/bash-completion/completions/vexmoor" "Completion for bash.")
file_entry("${ZSH_DIR}/_vexmoor" "Completion for zsh.")
file_entry("${FISH_DIR}/vexmoor.fish" "Completion for fish.")
file_entry("${DOCDIR}/report-row.schema.json" "The JSON Schema of a report row.")
file_entry("${DOCDIR}/README.md"
           "The guide to the window, the commands, the web page and the referee's checks.")
file_entry("${DOCDIR}/CHANGELOG.md" "What changed from version to version.")

string(APPEND page ".SH REPORTING BUGS\n${HOMEPAGE}/issues\n")
string(APPEND page ".SH SEE ALSO\n\\fI${docdir}/README.md\\fR, the guide in full.\n")
file(WRITE "${OUT}" "${page}")
