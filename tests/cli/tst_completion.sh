#!/usr/bin/env bash
# The bash completion offers what --help prints: the commands, each command's
# options, the values of "--option a|b|c", and files where a file goes.
# Usage: tst_completion.sh QUILLFEN COMPLETION_SCRIPT
set -u
program=$1
source "$2" || exit 1
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

sorted() { tr ' ' '\n' | sed '/^$/d' | sort | tr '\n' ' '; }

# Completes the words given, the last one being the word under the cursor;
# prints the offers sorted, one a line.
offers() {
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _quillfen
    printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort
}

expect() {
    local want
    want=$(echo "$1" | sorted)
    shift
    local got
    got=$(offers "$@" | tr '\n' ' ')
    [ "$got" = "$want" ] || fail "quillfen ${*:2} -> '$got', expected '$want'"
}


help_options() {
    "$program" "$@" --help | grep -oE '(^|[^[:alnum:]-])--?[a-z][a-z-]*' | sed -E 's/^[^-]*//' | sort -u
}

[ "$(complete -p quillfen)" = "complete -F _quillfen quillfen" ] || fail "complete -p: $(complete -p quillfen 2>&1)"

# The commands and the options of the top level.
commands=$("$program" --help | grep -oE '^ *(Usage:)? *quillfen [a-z]+' | awk '{print $NF}' | sort -u | tr '\n' ' ')
[ -n "$commands" ] || fail "quillfen --help names no commands"
expect "$commands --help --version" quillfen ''

# Each command: every option its --help prints, and besides only -h and --help.
for command in generate import list locales; do
    want=$(help_options "$command")
    [ -n "$want" ] || fail "quillfen $command --help names no options"
    got=$(offers quillfen "$command" -)
    missing=$(comm -23 <(echo "$want") <(echo "$got"))
    extra=$(comm -13 <(echo "$want") <(echo "$got") | grep -vxE -- '-h|--help')
    [ -z "$missing" ] || fail "quillfen $command - misses" $missing
    [ -z "$extra" ] || fail "quillfen $command - offers" $extra
done

# Every "--option a|b|c" of a command's --help completes to exactly a b c.
checked=0
for command in generate import list; do
    while read -r option values; do
        expect "${values//|/ }" quillfen "$command" "$option" ''
        checked=$((checked + 1))
    done < <("$program" "$command" --help | grep -oE -- '--[a-z]+ [[:alnum:]]+(\|[[:alnum:]]+)+' | sort -u)
done
[ "$checked" -ge 8 ] || fail "only $checked option value lists found in --help"

# Values after a prefix, after "=", and none after a number's option.
expect "first full " quillfen generate --part f
expect "csv " quillfen generate --format = c
expect "jsonl " quillfen generate --format j
expect "last " quillfen import --locale de --part l
expect "female " quillfen list --source user --gender fe
expect "" quillfen generate -n ''
expect "" quillfen generate --seed ''

# Files after -o, and after --first and --last up to the next option; list's
# --first takes none.
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" && touch results.csv firsts.txt lasts.txt && mkdir reports
expect "reports results.csv " quillfen generate -o re
expect "reports results.csv " quillfen generate --output = re
expect "firsts.txt lasts.txt reports results.csv" quillfen generate --first firsts.txt ''
expect "firsts.txt " quillfen import --last lasts.txt --first fi
expect "--format " quillfen generate --first firsts.txt --fo
expect "--first --last --source --gender --help" quillfen list --first --
expect "--first --last --locale --part -h --help " quillfen import -
# Locale codes come from the program itself.
expect "de de_AT de_CH " "$program" generate --locale de
expect "zh_CN zh_TW " "$program" import --locale = zh

if [ "$failures" -eq 0 ]; then
    echo "completion: all cases passed"
fi
[ "$failures" -eq 0 ]
