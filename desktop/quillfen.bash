# bash completion for quillfen                             -*- shell-script -*-
# Plain bash, so it works with or without the bash-completion package.

_quillfen()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    # "--part=fi" arrives as "--part" "=" "fi".
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    fi

    # The command is the first word that is not an option.
    local command= i
    for ((i = 1; i < COMP_CWORD; i++)); do
        if [[ ${COMP_WORDS[i]} != -* ]]; then
            command=${COMP_WORDS[i]}
            break
        fi
    done

    local words=
    case $command in
    '')
        words='generate import list locales --help --version'
        ;;
    generate)
        case $prev in
        --part) words='full first last' ;;
        --source) words='builtin user' ;;
        --gender) words='both male female' ;;
        --middle) words='none initial name' ;;
        --format) words='txt csv xlsx jsonl' ;;
        --locale) _quillfen_locales; return 0 ;;
        --cells) words='1 2' ;;
        -n | --count | --seed) return 0 ;;
        -o | --output) _quillfen_files; return 0 ;;
        esac
        [[ -n $words ]] || words='-n --count --part --source --gender --first --last --seed --unique
            --weighted --middle --format --crlf --cells -o --output --stats --locale --titles -h --help'
        ;;
    import)
        case $prev in
        --part) words='first last' ;;
        --locale) _quillfen_locales; return 0 ;;
        *) words='--first --last --locale --part -h --help' ;;
        esac
        ;;
    locales)
        words='-h --help'
        ;;
    list)
        case $prev in
        --source) words='builtin user' ;;
        --gender) words='both male female' ;;
        *) words='--first --last --source --gender -h --help' ;;
        esac
        ;;
    *)
        return 0
        ;;
    esac

    # --first and --last of generate and import take files up to the next option.
    if [[ $command == generate || $command == import ]] && [[ $cur != -* ]]; then
        for ((i = COMP_CWORD - 1; i > 0; i--)); do
            case ${COMP_WORDS[i]} in
            --first | --last) _quillfen_files; return 0 ;;
            -*) break ;;
            esac
        done
    fi

    COMPREPLY=($(compgen -W "$words" -- "$cur"))
}

# The codes as the program lists them (nothing when it cannot be run).
_quillfen_locales()
{
    local codes
    codes=$("${COMP_WORDS[0]}" locales 2>/dev/null | awk 'NR > 1 { print $1 }')
    COMPREPLY=($(compgen -W "$codes" -- "$cur"))
}

_quillfen_files()
{
    compopt -o filenames 2>/dev/null
    local IFS=$'\n'
    COMPREPLY=($(compgen -f -- "$cur"))
}

complete -F _quillfen quillfen
