# fish completion for vexmoor: the command words, each command's options, and files.
# tests/install checks that it offers every command and option the program's help lists.

set -l commands expand report watch help version

# Saves (*.sav, *.SAV) and folders, for the window and report; with "zip", zip archives too
# (*.zip, *.ZIP), which report reads as folders.
function __vexmoor_saves
    set -l token (commandline -ct)
    set -l ends 'sav|SAV'
    contains zip $argv; and set ends 'sav|SAV|zip|ZIP'
    for path in $token*
        if test -d $path
            printf '%s/\n' $path
        else if string match -qr "\.($ends)\$" -- $path
            echo $path
        end
    end
end

complete -c vexmoor -f

# No command yet: the commands, the window's options, or a save to open in the window.
set -l no_command "not __fish_seen_subcommand_from $commands"
complete -c vexmoor -n $no_command -a expand -d 'Write a save expanded, with its modification time'
complete -c vexmoor -n $no_command -a report -d "Print the statistics and the reload control's verdict"
complete -c vexmoor -n $no_command -a watch -d 'Print a report row for each save that settles in a folder'
complete -c vexmoor -n $no_command -a help -d "Show the help, or a command's"
complete -c vexmoor -n $no_command -a version -d 'Print the version'
complete -c vexmoor -n $no_command -s h -l help -d 'Show the help'
complete -c vexmoor -n $no_command -s v -l version -d 'Print the version'
complete -c vexmoor -n $no_command -a '(__vexmoor_saves)'

complete -c vexmoor -n '__fish_seen_subcommand_from help' -a "$commands"

complete -c vexmoor -n '__fish_seen_subcommand_from expand' -l force -d 'Write a save that is not whole over IN itself'
complete -c vexmoor -n '__fish_seen_subcommand_from expand' -F

# The options report and watch share.
for command in report watch
    set -l in "__fish_seen_subcommand_from $command"
    complete -c vexmoor -n $in -s h -l help -d 'Show the help'
    complete -c vexmoor -n $in -l json -d 'One JSON object per line'
    complete -c vexmoor -n $in -l csv -d 'Comma-separated values with a header row'
    complete -c vexmoor -n $in -l days -x -d 'Playing period in days (30)'
    complete -c vexmoor -n $in -l sessions -x -d 'Most sessions per day (1.5)'
    complete -c vexmoor -n $in -l min-minutes -x -d 'Least minutes per session (30)'
    complete -c vexmoor -n $in -l profile -r -k -a '(__fish_complete_suffix .json)' -d "A competition's profile (JSON)"
    complete -c vexmoor -n $in -l series -d "Check the saves as one game's series"
end
complete -c vexmoor -n '__fish_seen_subcommand_from expand' -s h -l help -d 'Show the help'
complete -c vexmoor -n '__fish_seen_subcommand_from report' -l jobs -x -d 'Load N saves at a time'
complete -c vexmoor -n '__fish_seen_subcommand_from report' -a '(__vexmoor_saves zip)'
complete -c vexmoor -n '__fish_seen_subcommand_from watch' -a '(__fish_complete_directories)'
