#!/usr/bin/env python3
# Song files and trace files of cantorel-cli for generated chord sheets and
# option sets, one folder per run, to compare two builds byte for byte:
#   scripts/translation_outputs.py OLD/cantorel-cli /tmp/old examples/chords.txt examples
#   scripts/translation_outputs.py NEW/cantorel-cli /tmp/new examples/chords.txt examples
#   diff -r /tmp/old /tmp/new
# N=300 sheets unless N is set in the environment.
import os, random, shutil, subprocess, sys
cli, outdir, chords, demo = sys.argv[1:5]
rng = random.Random(7)
CH = ["C","G","Am","F","D7","Em","Bb/F","C#m7","F#","Gsus4","Dm","E7","Cmaj7","A","B7","Ebdim",
      "D/F#","Bb/Ab","C#maj","Cm7b5","F#m7b5","C6","Am7","Gb/E","C#777/A","E7sus4","Fadd9","Cb","E#",
      "A2","N.C.","x2","Hm","Dsus2","Bbm","G#dim7","Fm7","AbMA7","Cmi7","Esus","(C)","C7+","Dm7-5"]
W = ["the","river","città","amore","perché","l´alba","Amé","Ærø","«Sotto»","tetti,","50%","&","più",
     "Hello,","world!","A","E","poi","x2","Intro:","#1","{x}","a_b","^~","\\back","$5","<tag>","|",
     "caf\u0065\u0301","über","naïve","—","…","€","Ħ","Ωμέγα","😀","O'","it's","don't"]
SEP = [" ", "  ", "\t", "\u00a0", "   "]
def sheet(i):
    lines = []
    for _ in range(rng.randint(0, 14)):
        k = rng.random()
        if k < 0.35:
            s = ""
            for _ in range(rng.randint(1, 6)):
                s += " " * rng.randint(0, 5) + rng.choice(CH)
            lines.append(s)
            lyr = rng.choice(SEP).join(rng.choice(W) for _ in range(rng.randint(1, 8)))
            lines.append(" " * rng.randint(0, 2) + lyr)
        elif k < 0.5:
            lines.append(" ".join(rng.choice(CH) for _ in range(rng.randint(1, 5))))
        elif k < 0.7:
            lines.append(rng.choice(SEP).join(rng.choice(W) for _ in range(rng.randint(1, 8))))
        elif k < 0.8:
            lines.append("")
        elif k < 0.88:
            lines.append(rng.choice(["  ", "---", "\t", "!!", "#"]))
        else:
            s = ""
            for _ in range(rng.randint(1, 6)):
                s += rng.choice(SEP) + (rng.choice(CH) if rng.random() < 0.5 else rng.choice(W))
            lines.append(s)
    eol = rng.choice(["\n", "\n", "\r\n"])
    text = eol.join(lines)
    if rng.random() < 0.8: text += eol
    data = text.encode("utf-8")
    if rng.random() < 0.1:  # a Windows-1252 line
        data += "perché città \t C G\n".encode("cp1252")
    if rng.random() < 0.05:
        data += b"\x81\x8d lone \r bytes\n"
    return data
OPTS = [[], ["--transpose","2"], ["--transpose","-3"], ["--figures"], ["--chord-lines"], ["--text-lines"],
        ["--chord-lines","--text-lines"], ["--figures","--transpose","5","--chord-lines","--text-lines"],
        ["--verbose"], ["--verbose","--figures","--transpose","7","--text-lines"], ["--verbose","--chord-lines","--transpose","1"],
        ["--header","{T}{K}{}{}{}{}","--figures","--transpose","12"],
        ["--extended-chords"], ["--extended-chords","--figures","--transpose","3","--text-lines"],
        ["--verbose","--extended-chords","--figures","--chord-lines","--transpose","-1"],
        ["--layout"], ["--layout","--figures"], ["--layout","--transpose","5","--extended-chords"],
        ["--layout","--chord-lines","--text-lines","--extended-chords","--figures","--transpose","-2"],
        ["--verbose","--layout","--text-lines","--transpose","3"]]
# Sheets laid out as written: labels, labelled chord lines, marks, tablature,
# chords inside words, tabs and wide characters (a generator of their own, so
# the sheets above stay as they are).
lrng = random.Random(27)
LAB = ["[Chorus]","Chorus:","Verse 1:","[Verse 2]","Intro","Rit.","Estribillo:","Припев:","(Bridge)",
       "Strofa 2","Refrain x2","Outro:","[Chorus] x2","Verse1","Coda."]
MARK = ["|","/","||","|:",":|","x2","(x2)","2x","}","%","-","...","\u2026","\u2192","*","(",")"]
LW = W + ["Re-----cuérdameee","tomorrow","Wonderful","中文歌","ｶﾀｶﾅ","Кукушка","ＡＢ","e\u0301te\u0301","ab\tcd"]
TAB = ["e|---0---3---|","B|-1-----0---|","G|-0---------|","D|--2--2--|","A|-3-------|","E|---------|",
       "e --0--|", "Eb|--1--|"]
def lsheet(i):
    lines = []
    for _ in range(lrng.randint(1, 16)):
        k = lrng.random()
        if k < 0.3:
            lyr = lrng.choice(SEP).join(lrng.choice(LW) for _ in range(lrng.randint(1, 8)))
            s = ""
            for _ in range(lrng.randint(1, 6)):
                s += lrng.choice([" ", "\t", "  "]) * lrng.randint(0, 3)
                s += lrng.choice(CH) if lrng.random() < 0.8 else lrng.choice(MARK)
            lines.append(s)
            lines.append(" " * lrng.randint(0, 3) + lyr)
        elif k < 0.4:
            lines.append(lrng.choice(LAB))
        elif k < 0.5:
            lines.append(lrng.choice(LAB) + " " + " ".join(lrng.choice(CH + MARK) for _ in range(lrng.randint(1, 6))))
        elif k < 0.6:
            lines.append(" ".join(lrng.choice(CH + MARK) for _ in range(lrng.randint(1, 8))))
        elif k < 0.7:
            for _ in range(lrng.randint(1, 6)): lines.append(lrng.choice(TAB))
        elif k < 0.8:
            lines.append(lrng.choice(["", "", "  ", "\t", "* * *", "---", "!!"]))
        else:
            lines.append(lrng.choice(SEP).join(lrng.choice(LW) for _ in range(lrng.randint(1, 8))))
    eol = lrng.choice(["\n", "\n", "\r\n"])
    text = eol.join(lines)
    if lrng.random() < 0.8: text += eol
    return text.encode("utf-8")
n = int(os.environ.get("N", "300"))
os.makedirs(outdir, exist_ok=True)
work = os.path.join(outdir, "_work")
def run(name, data, o):
    shutil.rmtree(work, ignore_errors=True); os.makedirs(work)
    shutil.copy(chords, os.path.join(work, "chords.txt"))
    open(os.path.join(work, "sheet.txt"), "wb").write(data)
    p = subprocess.run([cli, "song", "sheet.txt", "out.tex"] + o, cwd=work, capture_output=True)
    d = os.path.join(outdir, name); os.makedirs(d, exist_ok=True)
    open(os.path.join(d, "_stdout"), "wb").write(p.stdout)
    open(os.path.join(d, "_stderr"), "wb").write(p.stderr)
    open(os.path.join(d, "_rc"), "w").write(str(p.returncode))
    for f in os.listdir(work):
        if f in ("chords.txt", "sheet.txt", ".cantorel.lock"): continue
        shutil.copy(os.path.join(work, f), os.path.join(d, f))
for i in range(n):
    data = sheet(i)
    for j, o in enumerate(OPTS):
        if (i + j) % 3 != 0 and j not in (0, 3, 8, 12): continue
        run("s%03d_o%02d" % (i, j), data, o)
for i in range(n // 2):
    data = lsheet(i)
    for j, o in enumerate(OPTS):
        if "--layout" in o: run("l%03d_o%02d" % (i, j), data, o)
# builds: the demo and a generated project (line numbers run on from song to song)
for name in ("demo",):
    shutil.rmtree(work, ignore_errors=True); shutil.copytree(demo, work)
    p = subprocess.run([cli, "build", "demo.ctp", "--no-pdf"], cwd=work, capture_output=True)
    d = os.path.join(outdir, "build_" + name); os.makedirs(d, exist_ok=True)
    open(os.path.join(d, "_stdout"), "wb").write(p.stdout)
    open(os.path.join(d, "_stderr"), "wb").write(p.stderr)
    for f in os.listdir(work):
        fp = os.path.join(work, f)
        if os.path.isfile(fp) and not f.endswith(".pdf") and f != ".cantorel.lock": shutil.copy(fp, os.path.join(d, f))
shutil.rmtree(work, ignore_errors=True)
