#!/usr/bin/env bash
# scripts/check_docs.sh: finds dead references in README.md and docs/*.md, so that a renamed or
# removed file cannot leave one behind. Checked are:
#
#   links       every relative [text](path) and ![alt](path): the path, taken from the document's
#               own directory, must exist; a #anchor, alone or after a path to a .md file, must be
#               a heading of that document (as GitHub turns headings into anchors)
#   file names  every word in `code` and in fenced code blocks that names a place in the source
#               tree: a word with a / whose first part is one of the tree's top directories or
#               files (kiv/, tests/e2e/lib.sh, ./scripts/web.sh), or a word that is one of the
#               top files itself (LICENSE); it is taken from the top of the tree and must exist
#   functions   in every table whose second and third columns are headed "file" and "function"
#               (the rule tables of docs/architecture.md): each name in `code` in the function
#               column, outside parentheses, must stand on a line that is not a comment in one
#               of the files named in the file column (a Class::member by its member's name)
#
# Web addresses are not followed. Paths under build*/ are made by the build, not kept in the tree,
# and are not checked; nor are words whose first part is no top entry of the tree (installed paths
# such as share/games/fourfall/, the game's own img/list.txt). Prints each dead reference as
# FILE:LINE: and what it names, and fails when there is one.
#   bash scripts/check_docs.sh [ROOT]      (ROOT: the source tree, this script's by default)
set -euo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root"

# The tree's top entries: those it has now, and those the documents may name, so that a word
# naming a renamed top directory is still taken for a path (and found dead).
known_tops=(.ci .clang-format .clang-tidy CMakeLists.txt LICENSE README.md THIRD_PARTY.md app assets
    bench docs effects fuzz game kiv packaging render scripts tests tools web)
declare -A top=()
for name in "${known_tops[@]}"; do top[$name]=1; done
for entry in * .[!.]*; do
    [ -e "$entry" ] || continue
    case $entry in build* | .git | .cache) ;; *) top[$entry]=1 ;; esac
done
top_files=(CMakeLists.txt LICENSE README.md THIRD_PARTY.md .clang-format .clang-tidy)

docs=(README.md)
for doc in docs/*.md; do if [ -e "$doc" ]; then docs+=("$doc"); fi; done

# The anchors of a markdown file's headings, one a line: lower case, punctuation but - and _
# dropped, spaces made -, and -1, -2 ... after a repeated one. Fenced code is no heading.
anchors() {
    awk '
        /^ ? ? ?(```|~~~)/ { fenced = !fenced; next }
        fenced || !/^#+ / { next }
        {
            text = tolower($0)
            sub(/^#+ +/, "", text)
            sub(/ +#* *$/, "", text)
            gsub(/[][!"#$%&'\''()*+,.\/:;<=>?@\\^`{|}~]/, "", text)
            gsub(/ /, "-", text)
            if (text in seen) { print text "-" seen[text]; seen[text]++ } else { print text; seen[text] = 1 }
        }' "$1"
}

# Every reference of a markdown file, one a line: LINE, a tab, "link" or "word", a tab, the target.
references() {
    awk '
        function words(text,    n, i, w, parts) {
            n = split(text, parts, /[ \t]+/)
            for (i = 1; i <= n; i++) {
                w = parts[i]
                gsub(/^[("'\''<]+|[)"'\'',.;:>]+$/, "", w)
                sub(/^\.\//, "", w)
                if (w != "") printf "%d\tword\t%s\n", NR, w
            }
        }
        /^ ? ? ?(```|~~~)/ { fenced = !fenced; next }
        fenced { words($0); next }
        {
            line = $0
            # Links first, then the code spans of what is left (a link text in code is no link).
            rest = line
            while (match(rest, /\]\([^) ]+\)/)) {
                printf "%d\tlink\t%s\n", NR, substr(rest, RSTART + 2, RLENGTH - 3)
                rest = substr(rest, RSTART + RLENGTH)
            }
            rest = line
            while (match(rest, /`[^`]+`/)) {
                words(substr(rest, RSTART + 1, RLENGTH - 2))
                rest = substr(rest, RSTART + RLENGTH)
            }
        }' "$1"
}

dead=0
report() {
    echo "$1: $2" >&2
    dead=$((dead + 1))
}

is_top_file() {
    local name
    for name in "${top_files[@]}"; do [ "$1" = "$name" ] && return 0; done
    return 1
}

for doc in "${docs[@]}"; do
    dir=$(dirname "$doc")
    refs=$(references "$doc")
    while IFS=$'\t' read -r line kind target; do
        case $kind in
            link)
                case $target in http:* | https:* | mailto:*) continue ;; esac
                path=${target%%#*}
                anchor=
                [[ $target == *"#"* ]] && anchor=${target#*#}
                file=$doc
                if [ -n "$path" ]; then
                    file=$(realpath -m --relative-to=. "$dir/$path")
                    [[ $file == build* ]] && continue
                    if [ ! -e "$file" ]; then
                        report "$doc:$line" "link to a missing file: $target"
                        continue
                    fi
                fi
                if [ -n "$anchor" ]; then
                    if [[ $file != *.md ]]; then
                        report "$doc:$line" "anchor in a file that is not markdown: $target"
                    elif ! anchors "$file" | grep -qxF -- "$anchor"; then
                        report "$doc:$line" "link to a missing heading: $target"
                    fi
                fi
                ;;
            word)
                first=${target%%/*}
                if [[ $target == */* ]]; then
                    if [ -z "$first" ] || [ -z "${top[$first]:-}" ]; then continue; fi
                elif ! is_top_file "$target"; then
                    continue
                fi
                [ -e "$target" ] || report "$doc:$line" "names a missing file: $target"
                ;;
        esac
    done <<<"$refs"
done

# Every row of a "file | function" table, one a line: LINE, a tab, the files, a tab, the names,
# each list separated by spaces.
function_rows() {
    awk '
        function codes(text, paths,    out, word) {
            out = ""
            while (match(text, /`[^`]+`/)) {
                word = substr(text, RSTART + 1, RLENGTH - 2)
                text = substr(text, RSTART + RLENGTH)
                if (!paths || index(word, "/")) out = out (out == "" ? "" : " ") word
            }
            return out
        }
        /^ ? ? ?(```|~~~)/ { fenced = !fenced; next }
        fenced { next }
        !/^\|/ { table = 0; next }
        {
            n = split($0, cells, /\|/)
            for (i = 2; i < n; i++) gsub(/^ +| +$/, "", cells[i])
            if (n == 5 && cells[3] == "file" && cells[4] == "function") { table = 1; next }
            if (!table || cells[2] ~ /^-+$/) next
            names = cells[4]
            while (gsub(/\([^()]*\)/, "", names)) {}
            printf "%d\t%s\t%s\n", NR, codes(cells[3], 1), codes(names, 0)
        }' "$1"
}

# Whether a line of the file that is not a comment holds the word.
names_word() {
    awk -v word="$2" '
        /^[[:space:]]*\/\// { next }
        $0 ~ "(^|[^A-Za-z0-9_])" word "([^A-Za-z0-9_]|$)" { found = 1 }
        END { exit !found }' "$1"
}

for doc in "${docs[@]}"; do
    rows=$(function_rows "$doc")
    while IFS=$'\t' read -r line files names; do
        [ -n "$line" ] || continue
        read -ra paths <<<"$files"
        if [ ${#paths[@]} -eq 0 ] || [ -z "$names" ]; then
            report "$doc:$line" "a rule without a file or without a function"
            continue
        fi
        for name in $names; do
            member=${name##*::}
            found=
            for path in "${paths[@]}"; do
                if [ -f "$path" ] && names_word "$path" "$member"; then
                    found=1
                    break
                fi
            done
            [ -n "$found" ] || report "$doc:$line" "names $name, which is not in $files"
        done
    done <<<"$rows"
done

if [ "$dead" -gt 0 ]; then
    plural=s
    [ "$dead" -gt 1 ] || plural=
    echo "$dead dead reference$plural in the documentation" >&2
    exit 1
fi
echo "Every link, file name and function in ${docs[*]} is there"
