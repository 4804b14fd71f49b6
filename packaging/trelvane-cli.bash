# Bash completion for trelvane-cli: its commands, each command's options, and files or folders
# where an argument is one. Load it with
#   source <program folder>/trelvane-cli.bash
# or copy it to ~/.local/share/bash-completion/completions/trelvane-cli, where the
# bash-completion package finds it on first use. It needs nothing from that package.

# One line per command: its name, then its options. An option that takes a value names its
# kind after a colon: file, dir, or word (anything, nothing to offer). "@file" ("@dir") means the
# command takes files (a folder) as arguments.
_trelvane_cli_commands=(
    "expand  -o:file --output:file --crlf @file"
    "list    --json"
    "export  --id:word --mnemocode:word --all --out-dir:dir --dry-run --deep --keep-going --json -o:file --output:file --crlf"
    "check   --json"
    "dump    --out-dir:dir"
    "build   -o:file --output:file --force @dir"
)
# The options of every command, and the only ones before the command.
_trelvane_cli_common="--program-dir:dir --store:file --var:word --strict --quiet -h --help --version"

# Sets COMPREPLY to the files (kind file) or folders (kind dir) whose names start with $2.
_trelvane_cli_paths() {
    if [[ $1 == dir ]]; then
        mapfile -t COMPREPLY < <(compgen -d -- "$2")
    else
        mapfile -t COMPREPLY < <(compgen -f -- "$2")
    fi
    # Readline then quotes the names and puts a slash after a folder's; outside a completion
    # (a test calling the function) there is no readline to tell.
    compopt -o filenames 2>/dev/null
    return 0
}

# The kind of value the option $1 takes among the specs $2 (file, dir or word); fails when it
# takes none or is unknown.
_trelvane_cli_value_kind() {
    local item
    for item in $2; do
        if [[ $item == "$1":* ]]; then
            echo "${item#*:}"
            return 0
        fi
    done
    return 1
}

_trelvane_cli() {
    local cword=$COMP_CWORD cur=${COMP_WORDS[COMP_CWORD]} last value_of=
    # Readline splits "--name=value" at the "=" into "--name", "=" and "value".
    if [[ $cur == = ]]; then
        cur=
        value_of=${COMP_WORDS[cword - 1]}
        last=$((cword - 2))
    elif ((cword >= 2)) && [[ ${COMP_WORDS[cword - 1]} == = ]]; then
        value_of=${COMP_WORDS[cword - 2]}
        last=$((cword - 3))
    else
        last=$((cword - 1))
    fi

    # The command, the options it takes, its operands' kind, whether "--" has ended the options.
    local command= options=$_trelvane_cli_common operands= ended=0 i word entry item
    for ((i = 1; i <= last; i++)); do
        word=${COMP_WORDS[i]}
        if ((ended == 0)) && [[ $word == -- ]]; then
            ended=1
        elif ((ended == 0)) && [[ $word == -?* ]]; then
            if [[ ${COMP_WORDS[i + 1]} == = ]]; then
                ((i += 2)) # "=" and the value
            elif _trelvane_cli_value_kind "$word" "$options" >/dev/null; then
                if ((i == last)); then
                    value_of=$word
                else
                    ((i++))
                fi
            fi
        elif [[ -z $command ]]; then
            command=$word
            for entry in "${_trelvane_cli_commands[@]}"; do
                [[ ${entry%% *} == "$command" ]] || continue
                for item in ${entry#* }; do
                    if [[ $item == @* ]]; then
                        operands=${item#@}
                    else
                        options+=" $item"
                    fi
                done
            done
        fi
    done

    COMPREPLY=()
    if [[ -n $value_of ]]; then
        local kind
        kind=$(_trelvane_cli_value_kind "$value_of" "$options") || return 0
        [[ $kind == file || $kind == dir ]] && _trelvane_cli_paths "$kind" "$cur"
    elif ((ended == 0)) && [[ $cur == -* ]]; then
        local names=
        for item in $options; do
            names+=" ${item%%:*}"
        done
        mapfile -t COMPREPLY < <(compgen -W "$names" -- "$cur")
    elif [[ -z $command ]]; then
        local names=
        for entry in "${_trelvane_cli_commands[@]}"; do
            names+=" ${entry%% *}"
        done
        mapfile -t COMPREPLY < <(compgen -W "$names" -- "$cur")
    elif [[ -n $operands ]]; then
        _trelvane_cli_paths "$operands" "$cur"
    fi
    return 0
}

complete -F _trelvane_cli trelvane-cli
