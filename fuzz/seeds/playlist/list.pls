[playlist]
NumberOfEntries=3
File2=a.wav
File1=missing.ogg
Title1=x
File10=fuzz.pls
Length1=-1
Version=2
