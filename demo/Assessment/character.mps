; The character screen: the helper character resting in its pose with a
; group of two fidgets, "speak" (its first speech) and "animate" (an
; animation it plays once), three pieces the child drags as one group
; inside the stage, and "back" to the extras. The trace counts the
; pieces' frame reports. addTrinket takes a variable's name, in quotes.
Scene GameScene
fadeFromBlack
helper=RCharacter 400 10
play helper addFidgetGroup 1 3 5
play helper addFidget 1 401
play helper addFidget 1 402
play helper addSpeechAnim 410
set helper finished helperDone
one=RAnimation 260 200 420
two=RAnimation 330 200 421
three=RAnimation 400 200 422
pieces=OMMultiTrinket
play pieces addTrinket "one" 0 1
play pieces addTrinket "two" 1 2
play pieces addTrinket "three" 2 3
set pieces mouseDown onPick
set pieces mouseUp onDrop
frames1=0
frames2=0
frames3=0
set one frameNotification 1
set one frameNotify counted1
set two frameNotification 1
set two frameNotify counted2
set three frameNotification 1
set three frameNotify counted3
speakButton=RPButton 10 400 244
set speakButton clickSoundID 40
set speakButton hit speak
animateButton=RPButton 135 400 245
set animateButton clickSoundID 40
set animateButton hit animate
backButton=RPButton 510 400 230
set backButton clickSoundID 40
set backButton hit goBack
wait
procedure speak
[
say speaking
play helper playSpeech 70
]
procedure animate
[
say animating
play helper playAnim 403
]
procedure helperDone
[
say finished
]
procedure onPick
[
say grabbed
]
procedure onDrop
[
get pieces x x
say let go at x
]
procedure counted1
[
frames1=frames1+1
]
procedure counted2
[
frames2=frames2+1
]
procedure counted3
[
frames3=frames3+1
]
procedure goBack
[
say frames frames1 frames2 frames3
exit
]
