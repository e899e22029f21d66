; The reporter's start-up script in the demo install: the backdrop of
; scene 10000, the program's name in the trace (debug.txt), a chime, then
; a wait without end, since the end of the script's thread ends the
; program.
Scene 10000
myNameIs
say RESULT
chime=RSound 10002
play chime
for
[
  pause 10
]
