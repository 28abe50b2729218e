#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
# SPDX-License-Identifier: Apache-2.0
# Every option a program's --help lists is in its manual page, and salvo's in its bash
# completion: a flag added to a program without its documentation fails here.
# Usage: docs-test.sh SALVO SALVO_SERVER SALVO_LOAD
set -euo pipefail
here=$(cd "$(dirname "$0")/../../packaging" && pwd)
status=0

options_of() {  # the long options a --help output lists, one a line
    "$@" --help | grep -oE '^ +(-[a-z],)?--[a-z][a-z-]*' | sed -E 's/^ +(-[a-z],)?//' | sort -u
}
check() {  # check DOC-FILE PROGRAM...: each option of PROGRAM is in DOC-FILE
    local doc=$1 found=0 text
    shift
    # troff spells a hyphen \-
    text=$(sed 's/\\-/-/g' "$doc")
    for option in $(options_of "$@"); do
        found=$((found + 1))
        if ! grep -qE -- "$option([^a-z-]|$)" <<<"$text"; then
            echo "docs-test: $(basename "$doc") does not mention $option"
            status=1
        fi
    done
    if ((found == 0)); then
        echo "docs-test: read no options from $* --help"
        status=1
    fi
}

check "$here/man/salvo.6" "$1"
check "$here/bash-completion/salvo" "$1"
check "$here/man/salvo-scores.6" "$1" scores
check "$here/man/salvo-server.8" "$2"
check "$here/man/salvo-load.1" "$3"
[[ $status -eq 0 ]] && echo "docs-test: every option is documented"
exit $status
