PROJECT_BEGIN
OPTIONS_BEGIN
CH:0
ONLYC:1
ONLYW:1
NAME:solfege.tex
TRANSP:0
PAPER:a5
NOTES:solfege
OPTIONS_END
SONG_BEGIN
OPTIONS_BEGIN
CH:-1
ONLYC:-1
ONLYW:-1
TRANSP:-1
TITLE:Sera sul lago
COPY:Cantorel examples
KEY:La-
AUT:Cantorel
LIC:CC0
SCRIPT:
OPTIONS_END
TITLE:Sera sul lago
AUTHOR:Cantorel
TEXT:LA-       RE-      MI7  LA-
Scende la sera sul lago d'argento,
FA      DO       SOL      DO
ride la luna, si ferma il vento.
LA-      RE-       SIb   MI7
Canta la barca: la la la la,
FA7M   MI7                LA-
l'onda risponde: torna di qua.

Do Sol            La-      Mi
Mi chiami, amore, dal molo lontano,
Fa Do               Re-7     Mi7(x2)
si accende il faro, ti do la mano.
SONG_END
SONG_BEGIN
OPTIONS_BEGIN
CH:1
ONLYC:-1
ONLYW:-1
TRANSP:2
TITLE:Sera sul lago (un tono sopra)
COPY:Cantorel examples
KEY:Si-
AUT:Cantorel
LIC:CC0
SCRIPT:
OPTIONS_END
TITLE:Sera sul lago (un tono sopra)
AUTHOR:Cantorel
TEXT:LA-       RE-      MI7  LA-
Scende la sera sul lago d'argento,
FA      DO       SOL      DO
ride la luna, si ferma il vento.
LA-      RE-       SIb   MI7
Canta la barca: la la la la,
FA7M   MI7                LA-
l'onda risponde: torna di qua.

Do Sol            La-      Mi
Mi chiami, amore, dal molo lontano,
Fa Do               Re-7     Mi7(x2)
si accende il faro, ti do la mano.
SONG_END
PROJECT_END
