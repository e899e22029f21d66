; The settings screen: an RDatFile loads qvm46.dat (in the Windows folder;
; the program makes it when it is missing), a ticket is added, the file
; written back (RESULT 1 when saved, 0 when not) and the tickets said to the
; trace. "back" returns to the extras.
Scene GameScene
fadeFromBlack
data=RDatFile 109 settings.dat
play data loadMRData
get data tickets t
say tickets before t
t=t+1
set data tickets t
play data writeMRData
say saved RESULT
get data tickets t
say tickets after t
backButton=RPButton 510 400 230
set backButton clickSoundID 40
set backButton hit goBack
wait
procedure goBack
[
say back to the extras
exit
]
