; Values near and past the ends of 32 bits wherever the executor turns a
; script value into a whole number: loop counters and steps, substring
; positions and lengths, list indexes, pause, idle and schedule times,
; trinket coordinates, sizes, positions and properties, event bindings;
; the last binding is past the code and ends the run.
yield 1
big=2147483647
huge=1e30
low=-2147483648
nan=1e999-1e999
for i big-2 big
say i
for i low+2 low
say i
for i 1 huge huge
say i
for i -1e30 1e30 2147483647
say i
for i nan nan nan
say i
s="abcdef"
say s|big|big s|low|3 s|huge s||big s||low s|nan|nan s|-1e30|1e30
l=[ a b c ]
say l.big l.low l.huge l.nan l.99999999999 l.-1
m.2147483646=x
m=[ y z ]
say m.2147483647 m.2147483648
t=TestBox big big big big big
u=TestBox low low low low low
v=RText "hostile" huge huge -1e30 -1e30 99999999999 99999999999 1
w=RSlider low 0 big 30 huge huge
x=RWSlider big big low low big low
b=RPButton big big big
h=RHotSpot low low big big 1
g=RGauge big big 0 big big
set t x big
set t y low
set t z big
set u z low
set w position big
set w position low
set b playDelay big
set b clickSoundID huge
set v text "wrapped text past the edge"
set v pointX big
set v wrap big
play t offset big big
play u offset low low
play t place huge huge
set h hit "+nan"
get t width a
get u height c
say a c
idle huge tick
schedule low tick
idle nan tick
schedule 1e-30 tick
pause 2
drop idle
drop schedule
pause -1e30
pause nan
say end
set w moved "+99999999999"
say never
procedure tick
[
say tick
]
