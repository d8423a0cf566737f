#!/usr/bin/env bash
# tests/e2e/private_clone.sh: the bad-file case that runs the game as an unprivileged user, run
# from a copy of the project's files in a private directory (mode 700, as a home directory is),
# with the sanitizer options pointing into that copy. The case must give that user copies of all
# it reads, or the sanitizer cannot read its suppressions and the case fails.
#
#   private_clone.sh --game PROGRAM
#
# As another user than root the case runs as that user, and the check proves less: it says so.
set -euo pipefail
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=tests/game_option.sh
source "$source_dir/tests/game_option.sh"
take_game_option "$@"
no_other_arguments "${ARGS[@]}"

private=$(mktemp -d "${TMPDIR:-/tmp}/fourfall-private.XXXXXX")
trap 'rm -rf "$private"' EXIT
chmod 700 "$private"
clone=$private/fourfall
mkdir "$clone"
# The files a clone has: those git tracks, or the whole tree where there is no git.
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$source_dir" ls-files -z --cached --others --exclude-standard | (cd "$source_dir" && xargs -0 cp --parents -t "$clone")
else
    cp -r "$source_dir/." "$clone"
fi

if [ "$(id -u)" -ne 0 ]; then
    echo "not root: the unreadable file is tried as $(id -un), so no other user must reach the copy"
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=suppressions=$clone/tests/e2e/lsan.supp:print_suppressions=0
SPOILINGS=unreadable bash "$clone/tests/e2e/bad_files.sh" --game "$FOURFALL" fx1.png
