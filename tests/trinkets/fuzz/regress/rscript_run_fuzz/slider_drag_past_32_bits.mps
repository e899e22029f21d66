; A slider of the largest maximum on a track of 6 points, its thumb near
; the end: the mouse that visits it drags the thumb 7 points, more than 32
; bits of positions.
yield 1
s=RSlider 100 100 110 104 2147483647 1
set s position 2000000000
wait
