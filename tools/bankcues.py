#!/usr/bin/env python3
"""Lists places where one question of a bank may give away another: the right answer of one
record standing as whole words in another record's question or options, and records that share
a rare capitalised name (a likely shared work, person or event). A reviewer's aid, not a test:
ordinary words will show up too and most rows are harmless.

usage: tools/bankcues.py [FOLDER]   (default assets/bank)"""
import collections
import pathlib
import re
import sys

STOP = set("""a an the of and or in on at to for by with from is are was were be been it its as
that this which who what whom whose when where how why not no one two three four five six seven
eight nine ten first second third last new old great little large small big man men""".split())


def records(folder):
    for path in sorted(pathlib.Path(folder).glob("Questions*.txt")):
        level = int(path.stem[-2:])
        lines = path.read_bytes().decode("cp1252").split("\r\n")
        i = 0
        n = 0
        while i + 6 < len(lines):
            if lines[i] == "*":
                n += 1
                q, a, b, c, d, key = lines[i + 1:i + 7]
                options = [a, b, c, d]
                yield dict(level=level, number=n, question=q, options=options,
                           answer=options[int(key) - 1] if key in "1234" else "")
                i += 7
            else:
                i += 1


def words(text):
    return re.findall(r"[A-Za-z0-9']+", text.lower())


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "assets/bank"
    recs = list(records(folder))
    name = lambda r: f"L{r['level']:02d}#{r['number']}"
    # Whole-word phrase index of every record's question and options.
    texts = {}
    for r in recs:
        texts[name(r)] = (" " + " ".join(words(r["question"])) + " ",
                          " " + " ".join(w for o in r["options"] for w in words(o) + ["|"]) + " ")
    print("# Right answers that stand in another record's question (Q) or options (O)")
    for r in recs:
        ans = [w for w in words(r["answer"])]
        if not ans or all(w in STOP or w.isdigit() and len(w) < 3 for w in ans):
            continue
        if len(ans) == 1 and len(ans[0]) < 4:
            continue
        phrase = " " + " ".join(ans) + " "
        for other in recs:
            if other is r:
                continue
            q, o = texts[name(other)]
            where = "Q" if phrase in q else "O" if phrase in o and other["answer"] != r["answer"] else ""
            if where:
                print(f"{name(r)} answer '{r['answer']}' -> {where} of {name(other)}: {other['question']}")
    print()
    print("# Rare capitalised names shared by two or more records (possible shared subject)")
    caps = collections.defaultdict(set)
    for r in recs:
        # Each text on its own, so that neighbouring options do not run together into one name.
        for m in (m for text in [r["question"]] + r["options"]
                  for m in re.finditer(r"\b([^\W\d_a-z][^\W\d_A-Z]+(?: [^\W\d_a-z][^\W\d_A-Z]+)*)", text)):
            token = m.group(1)
            if token.lower() in STOP or len(token) < 4:
                continue
            caps[token].add(name(r))
    for token, where in sorted(caps.items()):
        if 2 <= len(where) <= 4:
            print(f"{token}: {' '.join(sorted(where))}")


main()
