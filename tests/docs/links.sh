#!/usr/bin/env bash
# Follows every relative link of a checkout's pages, README.md and
# docs/*.md: the file or folder it names must exist, and an #anchor into a
# Markdown page must name one of that page's headings (as the hosting
# site makes anchors: lower case, punctuation dropped, blanks as "-", a
# repeated heading numbered "-1", "-2"...). Links inside code (fenced
# blocks, `spans`) are not links. Prints each broken link as
# FILE:LINE: REASON and exits 1 when there is one.
#
#   bash tests/docs/links.sh ROOT
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: tests/docs/links.sh ROOT" >&2; exit 2; }
root=${1%/}
[ -f "$root/README.md" ] || { echo "tests/docs/links.sh: no README.md in $root" >&2; exit 2; }
pages=("$root/README.md")
for page in "$root"/docs/*.md; do
  [ -f "$page" ] && pages+=("$page")
done

# FILE<TAB>LINE<TAB>TARGET for every link of the pages.
extract_links() {
  awk '
    FNR == 1 { fence = 0; code = 0 }
    /^ ? ? ?(```|~~~)/ { fence = !fence; next }
    fence { next }
    /^[ \t]*$/ { code = 0; next }
    {
      # Drop code spans, which may run on over a line end.
      text = ""
      for (i = 1; i <= length($0); i++) {
        c = substr($0, i, 1)
        if (c == "`") { code = !code; continue }
        if (!code) text = text c
      }
      while (match(text, /\]\([^)]*\)/)) {
        target = substr(text, RSTART + 2, RLENGTH - 3)
        print FILENAME "\t" FNR "\t" target
        text = substr(text, RSTART + RLENGTH)
      }
    }' "$@"
}

# The anchors of a page's headings, one a line.
anchors_of() {
  awk '
    /^ ? ? ?(```|~~~)/ { fence = !fence; next }
    fence { next }
    /^#+[ \t]/ {
      h = $0
      sub(/^#+[ \t]+/, "", h)
      sub(/[ \t]+#*[ \t]*$/, "", h)
      h = tolower(h)
      slug = ""
      for (i = 1; i <= length(h); i++) {
        c = substr(h, i, 1)
        if (c ~ /[a-z0-9_-]/) slug = slug c
        else if (c == " ") slug = slug "-"
      }
      n = seen[slug]++
      print (n ? slug "-" n : slug)
    }' "$1"
}

declare -A anchors=()
broken=0
checked=0
while IFS=$'\t' read -r file line target; do
  case "$target" in
    *://* | mailto:*) continue ;;
  esac
  target=${target%% *}   # a title after the address is no part of it
  path=${target%%#*}
  anchor=""
  [ "$path" != "$target" ] && anchor=${target#*#}
  checked=$((checked + 1))
  where=${file#"$root"/}
  if [ -z "$path" ]; then
    resolved=$file
  else
    resolved=$(dirname "$file")/$path
  fi
  if [ ! -e "$resolved" ]; then
    echo "$where:$line: no such file: $target"
    broken=$((broken + 1))
    continue
  fi
  [ -z "$anchor" ] && continue
  case "$resolved" in
    *.md) ;;
    *) continue ;;
  esac
  if [ -z "${anchors[$resolved]+set}" ]; then
    anchors[$resolved]=$(anchors_of "$resolved")
  fi
  if ! grep -qxF -- "$anchor" <<<"${anchors[$resolved]}"; then
    echo "$where:$line: no heading for #$anchor in ${resolved#"$root"/}"
    broken=$((broken + 1))
  fi
done < <(extract_links "${pages[@]}")

if [ "$broken" -gt 0 ]; then
  echo "$broken of $checked links broken"
  exit 1
fi
echo "$checked links resolve"
