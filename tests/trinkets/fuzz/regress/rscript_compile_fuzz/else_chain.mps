yield 1
for v 1 4
[
if v=1
[
say first
]
else
if v=2
[
say second
]
else if v=3
say third
else
[
say other
]
]
