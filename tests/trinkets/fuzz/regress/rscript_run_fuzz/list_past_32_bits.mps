; A list whose highest element is the largest number of 32 bits, and an
; element name past it.
a.2147483647=1
a=[ x y ]
b.99999999999=1
b=[ z ]
say a.2147483648 b.1
