; The assessment game: its scene, then the game itself, which speaks its
; opening, flies a problem per step and writes the results. When it is
; over (or the child leaves it) the game is dropped and the product
; program starts.
Scene AssessScene
fadeFromBlack
game=RAssess
set game goToConfirmation gameOver
wait
procedure gameOver
[
say all done
drop game
exec
]
