yield 1
sum=0
for i 1 1000
[
for j 1 1000
[
sum=sum+j
]
]
