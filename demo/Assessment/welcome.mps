; The pre-assessment's first screen: the title scene faded in with its
; music, a greeting in the demo's bitmap font, the "go" button, which ends
; the pre-assessment and starts the product program, and "extras", which
; leads to the sound player and the stage's effects (extras.mps).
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
extrasButton=RPButton 340 380 220
set extrasButton clickSoundID 40
set extrasButton hit extrasPressed
wait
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
