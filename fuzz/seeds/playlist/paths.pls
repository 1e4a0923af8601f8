![playlist]
File1=file:///lists/y.pls
File2=../../music/sub
File3=file://LOCALHOST/music/loop/a.wav
File4=file://h%41st/music
