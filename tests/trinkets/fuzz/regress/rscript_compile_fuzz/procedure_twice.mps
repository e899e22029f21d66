procedure p
[
say one
]
procedure p
[
say two
]
call p
