#!/usr/bin/python3
"""Every message vexhost writes on standard error under --lang de is German.

    check_stderr_translated.py VEXHOST SOURCE_DIR

Runs vexhost's error paths and notices under --lang de and reads standard error line by
line: each line must be a line of a translation in po/vexhost/de.po, its placeholders
filled in (and vexhost's "vexhost: " before it). A message that skips the translation call,
or whose text is in no template, fails. Left out on purpose: the usage line that quotes
the help ("vexhost: usage: ..."), which stays English, and indented lines, which list the
component's names and captions below a message.
"""
import os
import re
import subprocess
import sys
import tempfile

import polib

# printf directives as vexhost's texts use them: %s, %d, %zu, %ld, %3ld, %c, %%.
DIRECTIVE = re.compile(r"%(?:%|[-+ 0#]*\d*(?:\.\d+)?(?:hh|h|ll|l|z|j|t)?[sdiuxXcp])")
# A line with fewer letters than this outside its placeholders (and the word vexhost) says
# nothing that could be checked, such as "vexhost: %s".
MIN_LETTERS = 4


def line_patterns(catalogue):
    patterns = []
    for entry in polib.pofile(catalogue):
        if not entry.msgstr or entry.msgstr == entry.msgid:
            continue
        for line in entry.msgstr.split("\n"):
            literal = DIRECTIVE.sub("", line).replace("vexhost", "")
            if sum(c.isalpha() for c in literal) < MIN_LETTERS:
                continue
            parts = DIRECTIVE.split(line)
            directives = DIRECTIVE.findall(line)
            regex = ""
            for i, part in enumerate(parts):
                regex += re.escape(part)
                if i < len(directives):
                    regex += "%" if directives[i] == "%%" else ".*"
            patterns.append(re.compile(regex))
    return patterns


def translated(line, patterns):
    candidates = [line]
    if line.startswith("vexhost: "):
        candidates.append(line[len("vexhost: "):])
    return any(p.fullmatch(c) for p in patterns for c in candidates)


def main():
    vexhost, source = sys.argv[1], sys.argv[2]
    patterns = line_patterns(os.path.join(source, "po/vexhost/de.po"))
    work = tempfile.mkdtemp(prefix="stderr_translated_")
    not_ours = os.path.join(work, "notes.txt")
    with open(not_ours, "w") as out:
        out.write("not a report, not a state file\n")
    damaged = os.path.join(work, "damaged.vxs")
    with open(damaged, "wb") as out:
        out.write(b"VXST\x01garbage")
    report = os.path.join(work, "r.html")
    sim = ["--sim"]
    cases = [
        (sim + ["report", "-o", report, "extra"], {}),
        (sim + ["report", "-o", ""], {}),
        (sim + ["report", "-o", report, "--json", report], {}),
        (sim + ["report", "-o", not_ours], {}),
        (sim + ["report", "-o", "/nonexistent/folder/r.html"], {}),
        (sim + ["report", "-o", "/dev/null"], {}),
        (sim + ["run", "rack0", "chassisPowerZoneTest", "chasisNo=1"], {}),
        (sim + ["run", "rack0", "NoSuchTest"], {}),
        (sim + ["run", "rack9", "UIDTest"], {}),
        (sim + ["run", "rack0", "firmwareValidationTest", "firmwareFileName=nothere.xml"], {}),
        (sim + ["--strict", "run", "rack0", "firmwareValidationTest",
                "firmwareFileName=nothere.xml"], {}),
        (sim + ["run", "rack0", "chassisPowerZoneTest", "chassisNo=11"], {}),
        (sim + ["run", "rack0", "RackLEDTest", "LedSelection=Foo"], {}),
        (sim + ["run", "rack0", "chassisPowerZoneTest", "--retries", "9"], {}),
        (["--sim=" + os.path.join(source, "examples/racks/faults.xml"), "id"], {}),
        (sim + ["run", "rack0"], {}),
        (sim + ["run", "rack0", "UIDTest", "--retries", "abc"], {}),
        (sim + ["run", "rack0", "UIDTest", "--retries"], {}),
        (sim + ["--answers", "1", "run", "rack0", "UIDTest", "--retries", "0"], {}),
        (sim + ["--answers", "7", "run", "rack0", "UIDTest", "--retries", "0"], {}),
        (sim + ["--answers", "1", "run", "rack0", "firmwareValidationTest"], {}),
        (sim + ["--format=prometheus", "run", "rack0", "UIDTest"], {}),
        (sim + ["--xml", "--format=json", "id"], {}),
        (sim + ["--format=bogus", "id"], {}),
        (sim + ["--state", not_ours, "id"], {}),
        (sim + ["--state", "/nonexistent/folder/state.vxs", "version"], {}),
        (sim + ["--state", damaged, "version"], {}),
        (["id"], {"XRBIPMB_LIBRARY": "/nonexistent/libxrbipmb.so"}),
        (sim + ["--component", "/nonexistent/libvorlan.so", "version"], {}),
        (sim + ["--component", os.path.join(os.path.dirname(vexhost), "../lib/libxrbipmb.so"),
                "version"], {}),
        (sim + ["--host", "/nonexistent/host.xml", "id"], {}),
        (sim + ["--host", damaged, "id"], {}),
        (["--ipmi=rack.xml", "--sim", "id"], {}),
        (["--ipmi", "id"], {}),
        (sim + ["id", "-o", os.path.join(work, "rack.prom")], {}),
        (sim + ["--format=prometheus", "id", "-o", "/nonexistent/folder/rack.prom"], {}),
        (sim + ["frobnicate"], {}),
        (sim + ["--bogus", "id"], {}),
        (sim + ["fru"], {}),
        (sim + ["fru", "/nonexistent/image.bin"], {}),
        (sim + ["diagnose"], {}),
        (sim + ["diagnose", "rack9"], {}),
        (sim + ["send"], {}),
        (sim + ["version", "extra"], {}),
        (sim + ["catalog", "extra"], {}),
        (sim + ["id", "extra"], {}),
    ]
    failures = []
    for args, environment in cases:
        env = dict(os.environ)
        env.pop("VEXHOST_LANG", None)
        env.update(environment)
        done = subprocess.run([vexhost, "--lang", "de"] + args, env=env, cwd=work,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        err = done.stderr.decode("utf-8", "replace")
        shown = " ".join(args)
        if not err.strip():
            failures.append(f"{shown}: nothing on standard error (the case tests nothing)")
        for line in err.splitlines():
            if not line.strip() or line.startswith("  ") or line.startswith("vexhost: usage: "):
                continue
            if not translated(line, patterns):
                failures.append(f"{shown}: untranslated: {line!r}")
    subprocess.run(["rm", "-rf", work])
    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
