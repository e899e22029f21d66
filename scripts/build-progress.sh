# The build's output kept compact, for the commands that build (sourced):
# progress lines ("[ NN%]" from Makefiles, "[N/M]" from Ninja) become
# "build: 10% 20% ..." on one line; anything else the build says (a
# compiler's error) shows as it comes. A build ended by Ctrl+C, a hang-up
# or a kill ends the progress line, so that what the command says next
# (the demo command's summary) starts a line of its own.
# Its traps are its own: it runs in a subshell.
#   cmake --build BUILD ... 2>&1 | compact
compact() (
  local line shown=-1 percent open=0 signal
  for signal in INT HUP TERM; do
    # shellcheck disable=SC2064 # the signal is this loop's
    trap "[ \"\$open\" = 0 ] || echo; trap - $signal; kill -s $signal \$BASHPID" "$signal"
  done
  while IFS= read -r line; do
    if [[ $line =~ ^\[\ *([0-9]+)%\] ]]; then
      percent=${BASH_REMATCH[1]}
    elif [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
      percent=$((BASH_REMATCH[1] * 100 / BASH_REMATCH[2]))
    elif [[ $line =~ ^(Consolidate\ compiler\ generated|Scanning)\ dependencies\ of\ target ]]; then
      continue
    else
      [ "$open" = 1 ] && echo
      open=0
      printf '%s\n' "$line"
      continue
    fi
    if [ $((percent / 10)) -gt "$shown" ]; then
      shown=$((percent / 10))
      [ "$open" = 1 ] || printf 'build:'
      printf ' %d%%' $((shown * 10))
      open=1
    fi
  done
  [ "$open" = 0 ] || echo
)
