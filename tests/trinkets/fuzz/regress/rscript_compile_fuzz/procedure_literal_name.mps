# A procedure named by a literal: the literal keeps its own text, which
# starts with "+" but is no label.
yield 1
procedure "+ c"
[
say hello
]
