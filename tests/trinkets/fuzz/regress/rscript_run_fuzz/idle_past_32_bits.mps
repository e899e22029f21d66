; An idle procedure named by the largest whole number of 32 bits.
yield 1
p="+2147483647"
idle 1 p
