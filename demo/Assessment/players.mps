; The players screen: a WorldPort lists the roster as text lines and says
; it to the trace; "add Guest" adds the player Guest and "remove Guest"
; removes it again, each followed by the list anew. Every key goes to an
; RKbdInp, which says its name and feeds the name picker beside (an
; RSelList filled from the roster): letters, digits, blanks and a name's
; punctuation are typed into it, Backspace takes one back, the arrows move
; the highlight, and Esc leaves as "back" does; other keys are passed
; over. Enter adds the typed name, unless it is exactly a listed one,
; which it picks; with nothing typed it picks the highlighted player, as a
; double click on a name does. What the roster refuses is said below the
; list, never shown as done. On a full list a new name is refused as it is
; typed and picks nobody: Enter then picks the highlight only once the
; child has moved it or double-clicked a name. "font" switches the picker
; between the demo's bitmap font and an installed TrueType face. The roster
; stays open for the whole run and is written whole at every pick and add,
; so every visit picks and adds alike; "back" returns to the extras.
Scene GameScene
fadeFromBlack
port=WorldPort
play port load
line1=RText "" 252 320 60 1
line2=RText "" 252 320 90 1
line3=RText "" 252 320 120 1
line4=RText "" 252 320 150 1
notice=RText "" 252 320 340 1
names=RSelList 420 60 180 120
set names textFontID 300
set names highlightedBackgroundColor 40
set names entrySelected pickClicked
refused=0
call fillNames
nameChars="ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 -'."
keys=RKbdInp
set keys keyPressed keyName
addButton=RPButton 10 400 224
set addButton clickSoundID 40
set addButton hit addGuest
removeButton=RPButton 135 400 225
set removeButton clickSoundID 40
set removeButton hit removeGuest
fontButton=RPButton 260 400 226
set fontButton clickSoundID 40
set fontButton hit switchFont
trueType=0
backButton=RPButton 510 400 230
set backButton clickSoundID 40
set backButton hit goBack
call showRoster
wait
procedure showRoster
[
get port count n
say players n
play port head
get port player p
set line1 text p
play port forward 1
get port player p
set line2 text p
play port forward 1
get port player p
set line3 text p
play port forward 1
get port player p
set line4 text p
play port head
for i 1 n
[
get port player p
say player p
play port forward 1
]
]
procedure addGuest
[
say add Guest
play port add Guest
call showRoster
]
procedure removeGuest
[
say remove Guest
play port remove Guest
if RESULT=0
[
say not removed Guest
set notice text "That player could not be removed."
]
call showRoster
]
procedure switchFont
[
if trueType=0
[
set names textFont "Liberation Sans"
set names textSize 20
trueType=1
]
else
[
set names textFontID 300
trueType=0
]
get names textFont f
say font f
]
procedure fillNames
[
play port head
get port count n
for i 1 n
[
get port player p
play names addListEntry p
play port forward 1
]
]
; A key's name is one character for a character; a special key's name
; (Esc, Left, F1, Ctrl-A ...) is no single character of nameChars.
procedure keyName
[
get keys key k
say key k
if k=Esc
[
call goBack
]
else if k=Backspace
[
play names deleteChar
]
else if k=Enter
[
call pickName
]
else if k=Up
[
refused=0
play names moveHighlightUp
]
else if k=Down
[
refused=0
play names moveHighlightDown
]
else if k@nameChars
[
play names addChar k
if RESULT=4
[
call refuseNew
]
]
]
; A new name the full list cannot take: said, and the highlight left where
; the child did not put it is not picked by the next Enter.
procedure refuseNew
[
say list full
refused=1
set notice text "No new player can be added."
]
procedure pickClicked
[
refused=0
call pickName
]
procedure pickName
[
set notice text ""
get names canDeleteChar typed
get names listIsFull isFull
if typed=0
[
get names entryIsValid listed
if refused=1
[
call refuseNew
]
else if listed=1
[
get names currentEntry c
call pickListed
]
]
else if isFull=1
[
call refuseNew
]
else
[
; The typed name opens as a new entry: valid unless it is exactly the
; listed name it matched.
play names startNewEntry
get names entryIsValid fresh
if fresh=1
[
get names currentEntry c
call addTyped
]
else
[
play names deleteEntry
get names currentEntry c
call pickListed
]
]
]
procedure pickListed
[
play port select c
if RESULT=1
[
say picked c
]
else
[
say not picked c
set notice text "That player could not be picked."
]
]
procedure addTyped
[
play port add c
if RESULT=1
[
say new player c
; The typed name becomes a settled one: the list browses again.
play names deleteEntry
play names addListEntry c
set names currentEntry c
call showRoster
]
else
[
say not added c
play names deleteEntry
set notice text "No new player can be added."
]
]
procedure goBack
[
say back to the extras
exit
]
