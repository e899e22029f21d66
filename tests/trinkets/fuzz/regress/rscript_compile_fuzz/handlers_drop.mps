yield 1
c=TestBox 300 100 50 50 3
set c mouseDown pc
m=&c
idle 1 i
schedule 1 s
pause 3
quit
procedure pc
[
drop c
]
procedure i
[
drop idle
]
procedure s
[
drop trinkets
get m x v
drop schedule
]
