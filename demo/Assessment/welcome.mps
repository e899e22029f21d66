; The pre-assessment's first screen: the title scene faded in with its
; music, a greeting in the demo's bitmap font, the "go" button, which ends
; the pre-assessment and starts the product program, and "extras", which
; leads to the sound player and the stage's effects (extras.mps); "play"
; starts the assessment game (game.mps). The opening is a queue of
; actions: the plane crosses the title, stepped by its own frames, a sound
; plays, the helper greets the child, and then "go" shows. A click on
; the title halts the queue: the plane lands at the end of its way and
; "go" shows all the same. Object names are quoted. Esc and the close
; box end the pre-assessment without the product program; after 30
; seconds without input the helper greets the child again.
d=RDescriptorFile
get d exitButtonID e
say exitButtonID e
Scene IntroScene
fadeFromBlack
StartBackgroundMusic 50 60 2
greeting=RText "Hello! Let's begin." 252 320 330 1
play greeting setFont 300
goButton=RPButton 180 380 200
set goButton clickSoundID 40
set goButton hit goPressed
set goButton visible 0
extrasButton=RPButton 340 380 220
set extrasButton clickSoundID 40
set extrasButton hit extrasPressed
playButton=RPButton 20 380 248
set playButton clickSoundID 40
set playButton hit playPressed
plane=RAnimation 0 150 102
helper=RCharacter 400 10
play helper addSpeechAnim 410
titleSpot=RHotSpot 0 0 640 300 0
set titleSpot hit titleClicked
events=REvent
set events quit endHere
set events chooseESC endHere
set events timeOut 30000
set events timeOutEvent greetAgain
play events start
; A toon in the corner waves every few seconds; a click on it plays a
; sound.
waver=RToon 560 300 104 1 0 0
set waver hot 1
set waver hit waverHit
schedule 4 wave
openingQueue=RQueue
play openingQueue add MoveXAction "plane" "plane" 0 40 0 520
play openingQueue add SoundAction 41
play openingQueue add CharacterSpeechAction "helper" 72
play openingQueue add PropertyAction "goButton" visible 1
set openingQueue finished openingDone
play openingQueue start
wait
procedure wave
[
play waver startToon 0 7 1 0
schedule 4 wave
]
procedure waverHit
[
PlaySFX 41
]
procedure titleClicked
[
say title clicked
play openingQueue halt
]
procedure openingDone
[
say opening over
]
procedure endHere
[
say bye
exec false
]
procedure greetAgain
[
say hello again
set helper finished greeted
play helper playSpeech 72
]
procedure greeted
[
say said hello
]
procedure goPressed
[
say go
PlaySFX 42 1
exec
]
procedure extrasPressed
[
say extras
PlaySFX 43 1
call extras.mps
]
procedure playPressed
[
say play
call game.mps
]
