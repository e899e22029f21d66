#!/usr/bin/env bash
# The inputs fuzzing and review have found, kept per fuzz target in
# tests/<area>/fuzz/regress/<target>/: readable files, either the input
# itself or NAME.hex, its bytes in hexadecimal ("#" starts a comment).
#   fuzz_regress.sh convert REGRESS_DIR OUT_DIR   writes the inputs into OUT_DIR
#   fuzz_regress.sh run TARGET REGRESS_DIR WORK_DIR
#                                                 runs the fuzz target once
#                                                 over each input (a test)
set -euo pipefail

convert() {
  local from=$1 to=$2
  mkdir -p "$to"
  for file in "$from"/*; do
    [ -f "$file" ] || continue
    local name
    name=$(basename "$file")
    if [ "${name%.hex}" != "$name" ]; then
      local escaped=""
      for byte in $(sed 's/#.*//' "$file"); do
        escaped+="\\x$byte"
      done
      printf "$escaped" > "$to/${name%.hex}"
    else
      cp "$file" "$to/$name"
    fi
  done
}

case "${1:-}" in
  convert)
    convert "$2" "$3"
    ;;
  run)
    target=$2 work=$4
    rm -rf "$work"
    convert "$3" "$work"
    # libFuzzer runs each file given once and fails on the first report.
    "$target" -timeout=20 "$work"/*
    ;;
  *)
    echo "usage: fuzz_regress.sh convert REGRESS_DIR OUT_DIR | run TARGET REGRESS_DIR WORK_DIR" >&2
    exit 2
    ;;
esac
