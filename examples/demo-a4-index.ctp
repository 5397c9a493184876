PROJECT_BEGIN
OPTIONS_BEGIN
CH:0
ONLYC:0
ONLYW:0
NAME:demo-a4-index.tex
TRANSP:0
INDEX:1
PAPER:a4
OPTIONS_END
SONG_BEGIN
OPTIONS_BEGIN
CH:-1
ONLYC:-1
ONLYW:-1
TRANSP:-1
TITLE:Amazing Grace
COPY:Public domain
KEY:G
AUT:John Newton (1779)
LIC:Traditional
SCRIPT:1 Chronicles 17:16-17
OPTIONS_END
TITLE:Amazing Grace
AUTHOR:John Newton
TEXT:G              G7       C        G
Amazing grace, how sweet the sound
                      D
That saved a wretch like me
G              G7     C       G
I once was lost, but now am found
    Em        D       G
Was blind but now I see
SONG_END
SONG_BEGIN
OPTIONS_BEGIN
CH:1
ONLYC:1
ONLYW:-1
TRANSP:-1
TITLE:Riverside Blues
COPY:2026 Cantorel Band
KEY:E
AUT:Cantorel Band
LIC:Free to sing
SCRIPT:
OPTIONS_END
TITLE:Riverside Blues
AUTHOR:Cantorel Band
TEXT:E7                         A7
Woke up this morning, coffee gone cold
E7                           B7
Sun on the window, the radio old
A7                    E7       C#m7   F#m7  B7
Gonna walk down to the river, sing it slow

E7  A7  E7  B7
SONG_END
SONG_BEGIN
OPTIONS_BEGIN
CH:-1
ONLYC:-1
ONLYW:-1
TRANSP:2
TITLE:House of the Rising Sun
COPY:Public domain
KEY:Am (capo 0, sung a tone up)
AUT:Traditional
LIC:Traditional
SCRIPT:
OPTIONS_END
TITLE:House of the Rising Sun
AUTHOR:Traditional
TEXT:Am       C        D           F
There is a house in New Orleans
Am       C          E
They call the Rising Sun
Am        C        D          F
And it's been the ruin of many a poor boy
Am       E         Am
And God, I know I'm one
SONG_END
SONG_BEGIN
OPTIONS_BEGIN
CH:-1
ONLYC:1
ONLYW:-1
TRANSP:-1
TITLE:La città
COPY:2026 Anonimo
KEY:Am
AUT:Anonimo
LIC:Libera
SCRIPT:
OPTIONS_END
TITLE:La città
AUTHOR:Anonimo
TEXT:Am  F  C  G

Am              F
Sotto i tetti della città
C                 G
cammino piano, perché
Am                 F
l´amore è una finestra aperta
C          G          Am
che guarda il mare di là

F        G          C     Am
Oh oh, città mia, non dormire
F            G             E7
canta con me fino all'alba
SONG_END
SONG_BEGIN
OPTIONS_BEGIN
CH:-1
ONLYC:-1
ONLYW:1
TRANSP:-1
TITLE:Red River Valley
COPY:Public domain
KEY:G
AUT:Traditional
LIC:Traditional
SCRIPT:
OPTIONS_END
TITLE:Red River Valley
AUTHOR:Traditional
TEXT:G                         D
From this valley they say you are going
D7                          G
We will miss your bright eyes and sweet smile
G            G7            C
For they say you are taking the sunshine
G              D7          G
That has brightened our pathway a while

Come and sit by my side if you love me
Do not hasten to bid me adieu
SONG_END
SONG_BEGIN
OPTIONS_BEGIN
CH:0
ONLYC:0
ONLYW:0
TRANSP:0
TITLE:Auld Lang Syne
COPY:Public domain
KEY:G
AUT:Robert Burns (1788)
LIC:Traditional
SCRIPT:
OPTIONS_END
TITLE:Auld Lang Syne
AUTHOR:Robert Burns
TEXT:G                D
Should auld acquaintance be forgot
G            C
And never brought to mind?
G              D
Should auld acquaintance be forgot
C      D       G
And auld lang syne?
SONG_END
PROJECT_END
