#!/usr/bin/env python3
"""Fills unfinished entries of the catalogues from a table of translations, by source text.

    fill.py TABLE.tsv [CATALOGUE.ts ...]   fill; the catalogues default to translations/pondly_*.ts
    fill.py --replace TABLE.tsv [...]      also overwrite finished entries the table has
    fill.py --check [CATALOGUE.ts ...]     list the entries still unfinished; exit 1 when any is

The table is tab-separated, one source text a line: source, German, French, English. "\\n" in a
cell stands for a line break, "\\t" for a tab; a text with %n gives its plural forms separated by
"|" (singular first). English needs only the plural forms; an empty cell is left alone, and so is
every entry a translator already finished. Lines starting with "#" are comments. Run lupdate
afterwards (translations/update.sh does) to put the files back into lupdate's own layout.
"""
import glob
import os
import sys
import xml.etree.ElementTree as ET

COLUMNS = {"de": 1, "fr": 2, "en": 3}
HERE = os.path.dirname(os.path.abspath(__file__))


def unescape(cell):
    out, i = [], 0
    while i < len(cell):
        if cell[i] == "\\" and i + 1 < len(cell) and cell[i + 1] in "nt\\":
            out.append({"n": "\n", "t": "\t", "\\": "\\"}[cell[i + 1]])
            i += 2
        else:
            out.append(cell[i])
            i += 1
    return "".join(out)


def read_table(path):
    table = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            cells = [unescape(c) for c in line.split("\t")]
            if len(cells) < 2:
                sys.exit(f"{path}:{number}: no translation")
            table[cells[0]] = cells
    return table


def language(tree, path):
    lang = tree.getroot().get("language") or os.path.basename(path).split("_", 1)[1].split(".")[0]
    return lang.split("_")[0]


def unfinished(message):
    translation = message.find("translation")
    if translation is None or translation.get("type") in ("obsolete", "vanished"):
        return False
    if translation.get("type") == "unfinished":
        return True
    forms = translation.findall("numerusform")
    texts = [f.text or "" for f in forms] if forms else [translation.text or ""]
    return any(not t for t in texts)


def fill(tree, lang, table, replace=False):
    column = COLUMNS.get(lang)
    filled = 0
    if column is None:
        return 0
    for message in tree.getroot().iter("message"):
        kind = message.find("translation").get("type") if message.find("translation") is not None else None
        if kind in ("obsolete", "vanished") or not (replace or unfinished(message)):
            continue
        source = message.findtext("source")
        cells = table.get(source)
        if not cells or len(cells) <= column or not cells[column]:
            continue
        translation = message.find("translation")
        if message.get("numerus") == "yes":
            forms = translation.findall("numerusform")
            texts = cells[column].split("|")
            if len(texts) != len(forms):
                print(f"{lang}: {source!r} needs {len(forms)} plural forms, the table has {len(texts)}",
                      file=sys.stderr)
                continue
            for form, text in zip(forms, texts):
                form.text = text
        else:
            translation.text = cells[column]
        translation.attrib.pop("type", None)
        filled += 1
    return filled


def write(tree, path):
    ET.indent(tree, space="    ")
    body = ET.tostring(tree.getroot(), encoding="unicode")
    with open(path, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n' + body + "\n")


def main(argv):
    check = argv[:1] == ["--check"]
    replace = argv[:1] == ["--replace"]
    args = argv[1:] if check or replace else argv
    if not check and not args:
        sys.exit(__doc__)
    table = {} if check else read_table(args[0])
    catalogues = (args if check else args[1:]) or sorted(glob.glob(os.path.join(HERE, "pondly_*.ts")))
    missing = 0
    for path in catalogues:
        tree = ET.parse(path)
        lang = language(tree, path)
        if check:
            for message in tree.getroot().iter("message"):
                if unfinished(message):
                    missing += 1
                    print(f"{os.path.basename(path)}: unfinished: {message.findtext('source')!r}")
            continue
        count = fill(tree, lang, table, replace)
        if count:
            write(tree, path)
        print(f"{os.path.basename(path)}: {count} filled")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
