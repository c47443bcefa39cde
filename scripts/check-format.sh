#!/usr/bin/env bash
# Fails when one of our C++ sources differs from what clang-format makes of it.
# Usage: check-format.sh <clang-format> <source dir>
set -euo pipefail
clang_format=$1
cd "$2"
mapfile -d '' files < <(find platform lib settings controls model dialogs game tests bench fuzz \
  -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
"$clang_format" --dry-run --Werror "${files[@]}"
