PROJECT_BEGIN
OPTIONS_BEGIN
CH:0
ONLYC:1
ONLYW:1
NAME:deutsch.tex
TRANSP:0
PAPER:a5
NOTES:german
OPTIONS_END
SONG_BEGIN
OPTIONS_BEGIN
CH:-1
ONLYC:-1
ONLYW:-1
TRANSP:-1
TITLE:Alle Vögel sind schon da
COPY:Public domain
KEY:F
AUT:Hoffmann von Fallersleben
LIC:Traditional
SCRIPT:
OPTIONS_END
TITLE:Alle Vögel sind schon da
AUTHOR:Hoffmann von Fallersleben
TEXT:F                 C7     F
Alle Vögel sind schon da,
    B      F    C7   F
alle Vögel, alle!
F          C7       F      C7
Welch ein Singen, Musiziern,
F          C7        F      C7
Pfeifen, Zwitschern, Tireliern!
F                B        F
Frühling will nun einmarschiern,
    B      F     C7  F
kommt mit Sang und Schalle.
SONG_END
SONG_BEGIN
OPTIONS_BEGIN
CH:-1
ONLYC:-1
ONLYW:-1
TRANSP:-1
TITLE:Der Mond ist aufgegangen
COPY:Public domain
KEY:G
AUT:Matthias Claudius
LIC:Traditional
SCRIPT:
OPTIONS_END
TITLE:Der Mond ist aufgegangen
AUTHOR:Matthias Claudius
TEXT:G     D     G     C    D
Der Mond ist aufgegangen,
G       Hm     Em    D
die goldnen Sternlein prangen
G    C       G     D
am Himmel hell und klar;
G       H7   Em    Hm
der Wald steht schwarz und schweiget,
C     G      Am    D
und aus den Wiesen steiget
G      C     D7    G
der weiße Nebel wunderbar.
SONG_END
SONG_BEGIN
OPTIONS_BEGIN
CH:1
ONLYC:-1
ONLYW:-1
TRANSP:3
TITLE:Der Mond ist aufgegangen (in B)
COPY:Public domain
KEY:B
AUT:Matthias Claudius
LIC:Traditional
SCRIPT:
OPTIONS_END
TITLE:Der Mond ist aufgegangen (in B)
AUTHOR:Matthias Claudius
TEXT:G     D     G     C    D
Der Mond ist aufgegangen,
G       Hm     Em    D
die goldnen Sternlein prangen
G    C       G     D
am Himmel hell und klar;
G       H7   Em    Hm
der Wald steht schwarz und schweiget,
C     G      Am    D
und aus den Wiesen steiget
G      C     D7    G
der weiße Nebel wunderbar.
SONG_END
PROJECT_END
