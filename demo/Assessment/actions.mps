; The actions screen: "start" runs a composite of two waits (500 and 1000
; ms) and a verb, all at once; the verb starts a queue that waits 250 ms
; and writes "tick" into the label, three times. The trace says the times;
; "back" returns to the extras. Object names in actions are quoted.
Scene GameScene
fadeFromBlack
label=RText "Actions" 252 320 100 1
play label setFont 300
ticker=RQueue 3
play ticker add DelayAction 250
play ticker add PropertyAction "label" text tick
set ticker finished tickerOver
pair=RCompositeAction
play pair add DelayAction 500
play pair add DelayAction 1000
play pair add VerbAction "ticker" 1 start
set pair finished bothOver
startButton=RPButton 10 400 246
set startButton clickSoundID 40
set startButton hit startPressed
backButton=RPButton 510 400 230
set backButton clickSoundID 40
set backButton hit goBack
wait
procedure startPressed
[
say waits of 500 and 1000 ms started
set label text Waiting
play pair start
]
procedure tickerOver
[
say ticked 3 times 250 ms apart
]
procedure bothOver
[
say both waits over after 1000 ms
set label text Done
]
procedure goBack
[
say back to the extras
exit
]
