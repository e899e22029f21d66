; The assessment game: its scene, then the game itself, which speaks its
; opening, flies a problem per step and writes the results. When it is
; over (or the child leaves it) the game is dropped and the confirmation
; shows the level of each activity, and says so when they could not be
; saved; its buttons start the product program, with the levels or
; without them. Esc and the close box end the pre-assessment without the
; product program, and the levels written are not kept for it.
Scene AssessScene
fadeFromBlack
events=REvent
set events quit endHere
set events chooseESC endHere
game=RAssess
set game goToConfirmation gameOver
wait
procedure endHere
[
say bye
exec false
]
procedure gameOver
[
say all done
drop game
Scene ConfScene
conf=RConfirm
get conf levelsKept kept
if kept=0
[
say levels unsaved
lost=RText "These levels could not be saved." 252 320 40 1
]
column1=RText "1" 252 436 90 1
column2=RText "2" 252 506 90 1
column3=RText "3" 252 576 90 1
row1=RText "Activity 1" 252 200 134 1
row2=RText "Activity 2" 252 200 184 1
row3=RText "Activity 3" 252 200 234 1
row4=RText "Activity 4" 252 200 284 1
row5=RText "Activity 5" 252 200 334 1
]
