PROJECT_BEGIN
OPTIONS_BEGIN
CH:0
ONLYC:0
ONLYW:0
NAME:scripts-songbook.tex
TRANSP:0
INDEX:1
PAPER:a5
OPTIONS_END
SONG_BEGIN
OPTIONS_BEGIN
CH:-1
ONLYC:-1
ONLYW:-1
TRANSP:-1
TITLE:Калинка
COPY:Народная песня
KEY:Am
AUT:Народная песня
LIC:Традиционная
SCRIPT:
OPTIONS_END
TITLE:Калинка
AUTHOR:Народная песня
TEXT:Am            E7
Калинка, калинка, калинка моя!
E7                     Am
В саду ягода малинка, малинка моя!
SONG_END
SONG_BEGIN
OPTIONS_BEGIN
CH:-1
ONLYC:-1
ONLYW:-1
TRANSP:-1
TITLE:Щедрик
COPY:Народна пісня
KEY:Gm
AUT:Народна пісня
LIC:Традиційна
SCRIPT:
OPTIONS_END
TITLE:Щедрик
AUTHOR:Народна пісня
TEXT:Gm         D7
Щедрик, щедрик, щедрівочка,
Gm          D7
Прилетіла ластівочка,
SONG_END
SONG_BEGIN
OPTIONS_BEGIN
CH:-1
ONLYC:-1
ONLYW:-1
TRANSP:-1
TITLE:Το φεγγάρι
COPY:2026 Cantorel Band
KEY:Dm
AUT:Cantorel Band
LIC:Ελεύθερο
SCRIPT:
OPTIONS_END
TITLE:Το φεγγάρι
AUTHOR:Cantorel Band
TEXT:Dm           A7
Η θάλασσα τραγουδά
Gm           Dm
στο φως του φεγγαριού
SONG_END
SONG_BEGIN
OPTIONS_BEGIN
CH:-1
ONLYC:-1
ONLYW:-1
TRANSP:-1
TITLE:שיר ערב
COPY:2026 Cantorel Band
KEY:Em
AUT:Cantorel Band
LIC:חופשי
SCRIPT:
OPTIONS_END
TITLE:שיר ערב
AUTHOR:Cantorel Band
TEXT:Em        B7
שלום שלום חברים
Em        Am
נשיר יחד בערב
SONG_END
SONG_BEGIN
OPTIONS_BEGIN
CH:-1
ONLYC:-1
ONLYW:-1
TRANSP:-1
TITLE:قمر الليل
COPY:2026 Cantorel Band
KEY:Am
AUT:Cantorel Band
LIC:حر
SCRIPT:
OPTIONS_END
TITLE:قمر الليل
AUTHOR:Cantorel Band
TEXT:Am         E
يا قمر الليل
Dm         Am
غني معنا الليلة
SONG_END
SONG_BEGIN
OPTIONS_BEGIN
CH:-1
ONLYC:-1
ONLYW:-1
TRANSP:-1
TITLE:Արևը
COPY:2026 Cantorel Band
KEY:C
AUT:Cantorel Band
LIC:Ազատ
SCRIPT:
OPTIONS_END
TITLE:Արևը
AUTHOR:Cantorel Band
TEXT:C          G
Արևը ծագում է
F          C
սարերի վրա
SONG_END
SONG_BEGIN
OPTIONS_BEGIN
CH:-1
ONLYC:-1
ONLYW:-1
TRANSP:-1
TITLE:მზე
COPY:2026 Cantorel Band
KEY:D
AUT:Cantorel Band
LIC:თავისუფალი
SCRIPT:
OPTIONS_END
TITLE:მზე
AUTHOR:Cantorel Band
TEXT:D        A
მზე ამოდის
G        D
მთების თავზე
SONG_END
SONG_BEGIN
OPTIONS_BEGIN
CH:-1
ONLYC:-1
ONLYW:-1
TRANSP:-1
TITLE:चाँदनी रात
COPY:2026 Cantorel Band
KEY:G
AUT:Cantorel Band
LIC:मुक्त
SCRIPT:
OPTIONS_END
TITLE:चाँदनी रात
AUTHOR:Cantorel Band
TEXT:G          D
चाँद की रात है
C          G
गीत गाओ साथ
SONG_END
SONG_BEGIN
OPTIONS_BEGIN
CH:-1
ONLYC:-1
ONLYW:-1
TRANSP:-1
TITLE:ดวงจันทร์
COPY:2026 Cantorel Band
KEY:A
AUT:Cantorel Band
LIC:เสรี
SCRIPT:
OPTIONS_END
TITLE:ดวงจันทร์
AUTHOR:Cantorel Band
TEXT:A            E
ดวงจันทร์ ส่องแสง
D            A
เรา ร้องเพลง ด้วยกัน
SONG_END
SONG_BEGIN
OPTIONS_BEGIN
CH:1
ONLYC:-1
ONLYW:-1
TRANSP:-1
TITLE:茉莉花
COPY:中国民歌
KEY:F
AUT:中国民歌
LIC:传统
SCRIPT:
OPTIONS_END
TITLE:茉莉花
AUTHOR:中国民歌
TEXT:F        C
好一朵 美丽的 茉莉花
Bb       F
芬芳 美丽 满枝桠
SONG_END
SONG_BEGIN
OPTIONS_BEGIN
CH:1
ONLYC:-1
ONLYW:-1
TRANSP:-1
TITLE:さくら さくら
COPY:日本古謡
KEY:Am
AUT:日本古謡
LIC:伝統
SCRIPT:
OPTIONS_END
TITLE:さくら さくら
AUTHOR:日本古謡
TEXT:Am       E
さくら さくら
Am       Dm
やよいの 空は
SONG_END
SONG_BEGIN
OPTIONS_BEGIN
CH:1
ONLYC:-1
ONLYW:-1
TRANSP:-1
TITLE:아리랑
COPY:한국 민요
KEY:G
AUT:한국 민요
LIC:전통
SCRIPT:
OPTIONS_END
TITLE:아리랑
AUTHOR:한국 민요
TEXT:G        C
아리랑 아리랑 아라리요
G        D7
아리랑 고개로 넘어간다
SONG_END
PROJECT_END
