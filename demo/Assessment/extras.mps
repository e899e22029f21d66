; The extras: RDitty playing one sound, an album of three and a random
; pick, and the stage's functions (a black fill, a palette copy, the
; dissolves, a random number); "character" leads to the character screen
; (character.mps), "actions" to the actions screen (actions.mps),
; "players" to the roster (players.mps), "settings" to the settings file
; (settings.mps), "back" returns to the title.
Scene GameScene
fadeFromBlack
StartBackgroundMusic 51 40
ditty=RDitty SOUNDS.RSC
set ditty start began
set ditty finished ended
singleButton=RPButton 10 400 240
set singleButton hit playSingle
albumButton=RPButton 135 400 241
set albumButton hit playAlbum
randomButton=RPButton 260 400 242
set randomButton hit playRandom
stageButton=RPButton 385 400 243
set stageButton hit stageEffects
characterButton=RPButton 510 20 221
set characterButton clickSoundID 40
set characterButton hit toCharacter
actionsButton=RPButton 385 20 247
set actionsButton clickSoundID 40
set actionsButton hit toActions
playersButton=RPButton 10 20 222
set playersButton clickSoundID 40
set playersButton hit toPlayers
settingsButton=RPButton 135 20 223
set settingsButton clickSoundID 40
set settingsButton hit toSettings
backButton=RPButton 510 400 230
set backButton clickSoundID 40
set backButton hit goBack
; A toon on the left waves once and stamps each frame into the backdrop.
stamper=RToon 20 300 104 1 0 1
play stamper startToon 0 7 1 0
; A number from 1 to 6 other than 3, for the trace.
RandomNumber 1 6 3
say number RESULT
wait
procedure playSingle
[
say one sound
play ditty resSingle WAVE 60
]
procedure playAlbum
[
say an album
play ditty resAlbum WAVE 60 61 62
]
procedure playRandom
[
say a random pick
play ditty randomRes WAVE 60 61 62
]
procedure began
[
say sound started
]
procedure ended
[
say sound finished
]
procedure stageEffects
[
say the stage
PlaySFX 41
BlackScreen 62
pause 1
Scene GameScene
copyPal 130 10 245 10
pause 1
fadeToBlack
pause 1
Scene GameScene
fadeFromBlack
RandomNumber 1 6
say number RESULT
]
procedure toCharacter
[
say to the character
StopBackgroundMusic
call character.mps
]
procedure toActions
[
say to the actions
StopBackgroundMusic
call actions.mps
]
procedure toPlayers
[
say to the players
StopBackgroundMusic
call players.mps
]
procedure toSettings
[
say to the settings
StopBackgroundMusic
call settings.mps
]
procedure goBack
[
say to the title
StopBackgroundMusic
exit
]
