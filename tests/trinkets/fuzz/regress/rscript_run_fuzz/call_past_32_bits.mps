; A call of a procedure label whose number is past 32 bits.
yield 1
p="+1e30"
call p
