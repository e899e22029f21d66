; The pre-assessment's first screen: the title picture, a greeting in the
; demo's bitmap font and the "go" button, which ends the pre-assessment
; and starts the product program.
d=RDescriptorFile
get d exitButtonID e
say exitButtonID e
title=OMAnimation 0 0 100
greeting=RText "Hello! Let's begin." 252 320 300 1
play greeting setFont 300
goButton=RPButton 260 380 200
set goButton clickSoundID 40
set goButton hit pressed
wait
procedure pressed
[
say go
exec
]
