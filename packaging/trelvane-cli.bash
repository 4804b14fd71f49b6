# Bash completion for trelvane-cli: its commands, each command's options, and files or folders
# where an argument is one. Load it with
#   source <program folder>/trelvane-cli.bash
# or copy it to ~/.local/share/bash-completion/completions/trelvane-cli, where the
# bash-completion package finds it on first use. It needs nothing from that package.

# One line per command: its name, then its options. An option that takes a value names its
# kind after a colon: file, dir, or word (anything, nothing to offer). "@file" ("@dir") means the
# command takes files (a folder) as arguments; "+options" that it takes the options of every
# command but build too.
_trelvane_cli_commands=(
    "expand  -o:file --output:file --crlf @file +options"
    "list    --json +options"
    "export  --id:word --mnemocode:word --all --out-dir:dir --dry-run --deep --keep-going --json -o:file --output:file --crlf +options"
    "check   --json +options"
    "dump    --out-dir:dir +options"
    "build   -o:file --output:file --force --strict --quiet @dir"
)
# The options of every command but build, and the only ones before the command.
_trelvane_cli_options="--program-dir:dir --store:file --var:word --strict --quiet -h --help --version"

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

# The kind of value the option $1 takes among the options $2 (file, dir or word); fails when it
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

# The words of the line up to the current one as the program gets them, into words and cword:
# readline also splits a word at "=" and ":" (they are in COMP_WORDBREAKS), so "--var A=b" or a
# path with a colon would be taken for several words; pieces that touch on the line are joined
# again. trimmed: how much of the current word stands before the piece that readline replaces
# with what is offered (nothing of a piece that is only "=" or ":").
_trelvane_cli_words() {
    words=()
    cword=-1
    local i piece rest blanks at=0
    for ((i = 0; i <= COMP_CWORD; i++)); do
        piece=${COMP_WORDS[i]}
        rest=${COMP_LINE:at}
        blanks=${rest%%[![:space:]]*}
        at=$((at + ${#blanks}))
        if ((i > 0 && ${#blanks} == 0)); then
            words[cword]+=$piece
        else
            words+=("$piece")
            cword=$((cword + 1))
        fi
        at=$((at + ${#piece}))
    done
    piece=${COMP_WORDS[COMP_CWORD]}
    [[ $piece =~ ^[=:]+$ ]] && piece=
    trimmed=$((${#words[cword]} - ${#piece}))
}

_trelvane_cli() {
    local words cword trimmed
    _trelvane_cli_words

    # The command, the options it takes, its operands' kind, whether "--" has ended the options,
    # and the option whose value is being completed.
    local command= options=$_trelvane_cli_options operands= ended=0 value_of= i word entry item
    for ((i = 1; i < cword; i++)); do
        word=${words[i]}
        if ((ended == 0)) && [[ $word == -- ]]; then
            ended=1
        elif ((ended == 0)) && [[ $word == -?* ]]; then
            [[ $word == --*=* ]] && continue # "--name=value"
            if _trelvane_cli_value_kind "$word" "$options" >/dev/null; then
                if ((i + 1 == cword)); then
                    value_of=$word
                else
                    ((i++))
                fi
            fi
        elif [[ -z $command ]]; then
            command=$word
            for entry in "${_trelvane_cli_commands[@]}"; do
                [[ ${entry%% *} == "$command" ]] || continue
                [[ " $entry " == *" +options "* ]] || options=
                for item in ${entry#* }; do
                    if [[ $item == @* ]]; then
                        operands=${item#@}
                    elif [[ $item != +options ]]; then
                        options+=" $item"
                    fi
                done
            done
        fi
    done

    local cur=${words[cword]} prefix=
    if [[ -z $value_of ]] && ((ended == 0)) && [[ $cur == --*=* ]]; then
        value_of=${cur%%=*}
        prefix=$value_of=
        cur=${cur#*=}
    fi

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
    # What is offered replaces readline's own piece of the word alone.
    for i in "${!COMPREPLY[@]}"; do
        item=$prefix${COMPREPLY[i]}
        COMPREPLY[i]=${item:trimmed}
    done
    return 0
}

complete -F _trelvane_cli trelvane-cli
