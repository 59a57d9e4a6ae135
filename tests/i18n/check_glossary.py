#!/usr/bin/python3
"""A language's catalogues against its glossary.

    check_glossary.py GLOSSARY.md CATALOGUE.po...

The glossary is the first table after the heading "## German terms" of GLOSSARY.md: one row
per thing, its English words, the German term(s) to use and the terms that must not be used
for it ("Zone*" is any word beginning with Zone, "Teil" that word alone). A translation fails
when it holds a term that is not to be used; the approved terms are taken out first, so
"Power-Zone" does not count as "Zone". Two different source texts must not share a
translation either: JSON's "code" maps a translation back to its source text (texts that
differ only in letter case, a label and the same word in a sentence, are one text).
"""
import re
import sys

import polib

HEADING = "## German terms"


def read_glossary(path):
    with open(path, encoding="utf-8") as doc:
        lines = doc.read().split("\n")
    if HEADING not in lines:
        sys.exit(f"FAIL: {path}: no heading {HEADING!r}")
    rows = []
    for line in lines[lines.index(HEADING) + 1:]:
        if line.startswith("## ") or (rows and not line.startswith("|")):
            break
        if not line.startswith("|"):
            continue
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        # The header row and the rule under it are not terms.
        if len(cells) == 3 and cells[0] != "English" and not set(cells[0]) <= set("-: "):
            rows.append(cells)
    if not rows:
        sys.exit(f"FAIL: {path}: no table under {HEADING!r}")
    return rows


def terms(cell):
    return [t.strip().strip("`") for t in cell.split(",") if t.strip() not in ("", "—", "-")]


def pattern(term):
    prefix = term.endswith("*")
    word = re.escape(term.rstrip("*"))
    return re.compile(r"(?<![\w-])" + word + (r"" if prefix else r"(?![\w])"), re.IGNORECASE)


def main():
    glossary, catalogues = sys.argv[1], sys.argv[2:]
    rules = []
    for english, german, rejected in read_glossary(glossary):
        approved = [re.compile(re.escape(t), re.IGNORECASE) for t in terms(german)]
        rules.append((english, german, approved, [(t, pattern(t)) for t in terms(rejected)]))
    failures = []
    sources = {}
    for path in catalogues:
        for entry in polib.pofile(path):
            if not entry.msgstr or entry.obsolete:
                continue
            for english, german, approved, rejected in rules:
                text = entry.msgstr
                for term in approved:
                    text = term.sub(" ", text)
                for term, found in rejected:
                    if found.search(text):
                        failures.append(f"{path}: {entry.msgid!r} -> {entry.msgstr!r}: "
                                        f"{term!r} is not used for {english!r}; say {german!r}")
            sources.setdefault(entry.msgstr, []).append((path, entry.msgid))
    for translation, origins in sources.items():
        # A label and the same word in a sentence ("Status", "status") are one text.
        if len({msgid.casefold() for _, msgid in origins}) > 1:
            failures.append(f"{translation!r} translates several texts: " +
                            "; ".join(f"{path}: {msgid!r}" for path, msgid in origins))
    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
