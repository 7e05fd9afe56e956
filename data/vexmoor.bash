# bash completion for vexmoor: the command words, each command's options, and files.
# tests/install checks that it offers every command and option the program's help lists.

_vexmoor() {
    local cur prev words cword
    _init_completion || return

    local report_options="--json --csv --days --sessions --min-minutes --profile --series --help"
    local command="" i
    for ((i = 1; i < cword; i++)); do
        if [[ ${words[i]} != -* ]]; then
            command=${words[i]}
            break
        fi
    done

    case $prev in
    --days | --sessions | --min-minutes | --jobs)
        return  # a number
        ;;
    --profile)
        _filedir json
        return
        ;;
    esac

    case $command in
    "")
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "--help --version" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "expand report watch help version" -- "$cur"))
            _filedir '[sS][aA][vV]'
        fi
        ;;
    expand)
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "--force --help" -- "$cur"))
        else
            _filedir
        fi
        ;;
    report)
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "$report_options --jobs" -- "$cur"))
        else
            _filedir '[sS][aA][vV]|[zZ][iI][pP]'
        fi
        ;;
    watch)
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "$report_options" -- "$cur"))
        else
            _filedir -d
        fi
        ;;
    help)
        COMPREPLY=($(compgen -W "expand report watch help version" -- "$cur"))
        ;;
    esac
} &&
    complete -F _vexmoor vexmoor
