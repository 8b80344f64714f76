# SPDX-License-Identifier: MIT
# bash completion for sonarpanel, sonarscan, sonarboard and avrboard,
# installed as .../bash-completion/completions/sonarpanel with the other names
# linked to it. The options are those the program's own --help lists, so that they
# never fall behind it; --port offers the serial devices under /dev, --open
# and --from (and sonarpanel's bare argument) the recordings.

# One line per option of program $1: its name, with "=" after it when it takes a value.
_sonarpanel_options()
{
    QT_QPA_PLATFORM=offscreen "$1" --help 2>/dev/null | awk '
        /^  -/ {
            head = substr($0, 3)
            end = index(head, "  ")
            if (end) head = substr(head, 1, end - 1)
            value = index(head, "<") ? "=" : ""
            sub(/ <.*/, "", head)
            count = split(head, names, ", ")
            for (i = 1; i <= count; i++) print names[i] value
        }'
}

_sonarpanel_devices()
{
    local device devices=()
    for device in /dev/tty{S,USB,ACM}* /dev/rfcomm* /dev/serial/by-id/* /dev/pts/[0-9]*; do
        [[ -c $device ]] && devices+=("$device")
    done
    COMPREPLY=($(compgen -W "${devices[*]}" -- "$cur"))
}

_sonarpanel()
{
    local cur prev words cword split
    _init_completion -s || return

    case $prev in
    --port)
        # A name outside /dev is a link, such as sonarboard --link makes.
        if [[ -z $cur || $cur == /dev* ]]; then
            _sonarpanel_devices
        else
            _filedir
        fi
        return
        ;;
    --open | --from | --csv)
        _filedir csv
        return
        ;;
    --png)
        _filedir png
        return
        ;;
    --size)
        # The window's view and the screens the view is commonly shown on.
        COMPREPLY=($(compgen -W "831x561 1024x600 1280x720 1600x1000 1920x1080" -- "$cur"))
        return
        ;;
    --persistence)
        COMPREPLY=($(compgen -W "off 15s 30s 1min 3min cleared" -- "$cur"))
        return
        ;;
    --colours)
        COMPREPLY=($(compgen -W "yellow side age" -- "$cur"))
        return
        ;;
    --recordings | --frames)
        _filedir -d
        return
        ;;
    --scene | --link | --trace | --json)
        _filedir
        return
        ;;
    esac

    local options
    options=$(_sonarpanel_options "$1")
    # Any other value (a number, a version, a --zone) has nothing to offer.
    [[ $prev == -* ]] && grep -qxF -- "$prev=" <<<"$options" && return
    $split && return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "${options//=/}" -- "$cur"))
    elif [[ ${1##*/} == sonarpanel ]]; then
        _filedir csv
    fi
}
complete -F _sonarpanel sonarpanel sonarscan sonarboard avrboard
