PROJECT_BEGIN
OPTIONS_BEGIN
CH:1
ONLYC:1
ONLYW:1
NAME:diagrams-songbook.tex
TRANSP:0
EXT:1
OPTIONS_END
SONG_BEGIN
OPTIONS_BEGIN
CH:-1
ONLYC:-1
ONLYW:-1
TRANSP:-1
TITLE:Chord Chart Waltz
COPY:2026 Cantorel Band
KEY:C
AUT:Cantorel Band
LIC:CC0
SCRIPT:
OPTIONS_END
TITLE:Chord Chart Waltz
AUTHOR:Cantorel Band
TEXT:C        Am       F         G
Open strings ring in the morning
Cmaj7       A7        Dm7      G7
under the window the melody waits
Bm          C#m       F#m      E
barres climb up to the fifth of the neck
Dsus4     D       G/B       Em7
over the bridge and back down again
G13       E7#9      Bb        Fmaj7
colours of jazz in a folk singer's hand
Am6       E7b9      Am        N.C.
every chord drawn as a player would play
SONG_END
PROJECT_END
