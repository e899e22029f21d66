; An event bound to the largest label of 32 bits: the entry after it.
yield 1
t=TestBox 10 10 20 20 3
set t mouseDown "+2147483647"
