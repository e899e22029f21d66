#!/usr/bin/env bash
# Reads every source list of a checkout's pages (docs/*.md) against the
# tree: a paragraph that begins "The sources lie in `DIR/`:" names, in
# code spans, the files (globs allowed: `*actions.cpp`) and folders
# (`clubhouse/`) under DIR, or under the checkout when DIR has no such
# entry. Every name must be there, and every source under DIR must be
# named: each .cpp, and each .h without a .cpp of its name beside it,
# named itself, by a glob or by a folder that holds it. Prints each
# mismatch as FILE: REASON and exits 1 when there is one.
#
#   bash tests/docs/sources.sh ROOT
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: tests/docs/sources.sh ROOT" >&2; exit 2; }
root=${1%/}
[ -d "$root/docs" ] || { echo "tests/docs/sources.sh: no docs/ in $root" >&2; exit 2; }

# The source list paragraphs of a page, each on one line.
lists_of() {
  awk '
    /^The sources lie in `/ { text = $0; inside = 1; next }
    inside && /^[ \t]*$/ { print text; inside = 0; next }
    inside { text = text " " $0 }
    END { if (inside) print text }' "$1"
}

mismatches=0
lists=0
say() {
  echo "$1"
  mismatches=$((mismatches + 1))
}
for page in "$root"/docs/*.md; do
  where=${page#"$root"/}
  while IFS= read -r text; do
    lists=$((lists + 1))
    mapfile -t names < <(grep -o '`[^`]*`' <<<"$text" | tr -d '`')
    dir=${names[0]%/}
    if [ ! -d "$root/$dir" ]; then
      say "$where: \`$dir/\` is no folder of the checkout"
      continue
    fi
    files=()
    folders=()
    for name in "${names[@]:1}"; do
      case "$name" in
        *' '*) continue ;;
        */) folders+=("${name%/}") ;;
        *.*) files+=("$name") ;;
        *) continue ;;
      esac
    done
    # Every name is there.
    for name in "${files[@]}"; do
      found=0
      for base in "$root/$dir" "$root"; do
        for match in "$base"/$name; do
          [ -e "$match" ] && found=1
        done
      done
      [ "$found" = 1 ] || say "$where: \`$name\` names nothing in $dir/"
    done
    for name in "${folders[@]}"; do
      [ -d "$root/$dir/$name" ] || [ -d "$root/$name" ] || say "$where: \`$name/\` is no folder of $dir/"
    done
    # Every source is named.
    while IFS= read -r source; do
      case "$source" in
        *.h) [ ! -e "$root/$dir/${source%.h}.cpp" ] || continue ;;
      esac
      named=0
      for name in "${files[@]}"; do
        # shellcheck disable=SC2053 # the name is a glob
        [[ "$source" == $name ]] && named=1
      done
      for name in "${folders[@]}"; do
        [[ "$source" == "$name"/* ]] && named=1
      done
      [ "$named" = 1 ] || say "$where: $dir/$source is not named"
    done < <(cd "$root/$dir" && find . -type f \( -name '*.cpp' -o -name '*.h' \) | sed 's|^\./||' | LC_ALL=C sort)
  done < <(lists_of "$page")
done

[ "$lists" -gt 0 ] || { echo "no page lists its sources"; exit 1; }
if [ "$mismatches" -gt 0 ]; then
  echo "$mismatches mismatches in $lists source lists"
  exit 1
fi
echo "$lists source lists match the tree"
