#!/bin/sh
# Every C++ file git tracks follows .clang-format: clang-format --dry-run
# --Werror over the tree below the source root $1; further arguments are
# git pathspecs to leave out (':!:PATH').
# Exit status: 0 all formatted, 1 a file is not (clang-format names it),
# 2 no clang-format.
set -eu
cd "$1"
shift
command -v clang-format >/dev/null 2>&1 || { echo "check_format: no clang-format" >&2; exit 2; }
git ls-files -z -- '*.cpp' '*.h' "$@" | xargs -0 -r clang-format --dry-run --Werror
