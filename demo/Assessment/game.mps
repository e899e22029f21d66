; The assessment game: its scene, then the game itself, which speaks its
; opening, flies a problem per step and writes the results. When it is
; over (or the child leaves it) the game is dropped and the product
; program starts. Esc and the close box end the pre-assessment without
; the product program.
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
exec
]
