#!/usr/bin/env python3
"""vexhost report through the built program: which tests --run-tests runs and leaves out,
the JSON against docs/vexhost.schema.json, and which existing files it replaces.

usage: report_command_test.py VEXHOST SOURCE_DIR
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

import jsonschema

VEXHOST, SOURCE = sys.argv[1], sys.argv[2]
RACKS = os.path.join(SOURCE, "examples", "racks")
with open(os.path.join(SOURCE, "docs", "vexhost.schema.json")) as schema_file:
    VALIDATOR = jsonschema.Draft202012Validator(json.load(schema_file))
MARKER = '<meta name="generator" content="vexhost rack report">'


def vexhost(*args, cwd=None):
    env = dict(os.environ)
    env.pop("XRBIPMB_RACK", None)
    return subprocess.run([VEXHOST, *args], capture_output=True, text=True, env=env, cwd=cwd,
                          stdin=subprocess.DEVNULL, timeout=120)


class Folder(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def path(self, name):
        return os.path.join(self.folder.name, name)

    def report(self, *args, model="default.xml"):
        html, data = self.path("r.html"), self.path("r.json")
        done = vexhost("--sim=" + os.path.join(RACKS, model), "-q", "report", "-o", html,
                       "--json", data, *args)
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(data) as f:
            document = json.load(f)
        VALIDATOR.validate(document)
        return document


class RunTests(Folder):
    def states(self, document):
        return {(t["test"], t["chassis"]): t["state"] for t in document["tests"]}

    def test_without_answers(self):
        document = self.report("--run-tests")
        states = self.states(document)
        # Chassis 0 and 1 are blade enclosures, 2 a power supply enclosure.
        self.assertEqual(states[("VerifyUpdateFruTest", None)], "notRun")
        self.assertEqual(states[("RackLEDTest", None)], "notRun")
        self.assertEqual(states[("UIDTest", None)], "notRun")
        for chassis in (0, 1, 2):
            self.assertEqual(states[("chassisPowerZoneTest", chassis)], "notChecked")
            self.assertIn(states[("firmwareValidationTest", chassis)], ("passed", "failed"))
        self.assertEqual([c for (t, c) in states if t == "NoFaultsFoundTest"], [2])
        self.assertEqual([c for (t, c) in states if t == "serialNumberFormatTest"], [0, 1])
        # The default rack's supply 2 reports Fail with PSON.
        self.assertEqual(states[("NoFaultsFoundTest", 2)], "failed")
        self.assertEqual(document["testsNotPassed"],
                         sum(1 for s in states.values() if s not in ("passed", "notRun",
                                                                     "notChecked")))

    def test_answers_run_the_prompting_tests_but_never_the_update(self):
        states = self.states(self.report("--run-tests", "--answers=1,1,1,1,1,1"))
        self.assertNotEqual(states[("RackLEDTest", None)], "notRun")
        self.assertNotEqual(states[("UIDTest", None)], "notRun")
        self.assertEqual(states[("VerifyUpdateFruTest", None)], "notRun")

    def test_chassis_beyond_a_tests_numbers(self):
        tests = self.report("--run-tests", model="full.xml")["tests"]
        # Also the power zone test, which the report never runs: its advice to run it by hand
        # cannot be followed for a chassis the test does not take.
        for name in ("firmwareValidationTest", "chassisPowerZoneTest"):
            with self.subTest(test=name):
                beyond = [t for t in tests if t["test"] == name and t["chassis"] == 11]
                self.assertEqual(beyond[0]["state"], "notRun")
                self.assertIn("up to 10", beyond[0]["reason"])

    def test_without_run_tests_nothing_runs(self):
        document = self.report()
        self.assertFalse(document["testsRun"])
        self.assertEqual(document["tests"], [])


class Files(Folder):
    def test_default_name_carries_the_time_and_a_second_report_its_own(self):
        names = []
        for _ in range(2):
            done = vexhost("--sim", "report", cwd=self.folder.name)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertNotIn("replaced", done.stderr)
            names.append(done.stdout.strip())
        self.assertRegex(names[0], r"^rack-report-Lab-Rack-07-" + time.strftime("%Y-%m-%d") +
                         r"-\d{6}\.html$")
        # Within the same second the second report gets "-2"; a second later its own time.
        self.assertNotEqual(names[0], names[1])
        self.assertRegex(names[1], r"^rack-report-Lab-Rack-07-[-\d]+\.html$")
        self.assertEqual(sorted(os.listdir(self.folder.name)), sorted(names))

    def test_replaces_its_own_report_and_no_other_file(self):
        html = self.path("r.html")
        first = vexhost("--sim", "report", "-o", html)
        self.assertEqual(first.returncode, 0)
        self.assertNotIn("replaced", first.stderr)
        second = vexhost("--sim", "report", "-o", html)
        self.assertEqual(second.returncode, 0)
        self.assertIn("vexhost: replaced the earlier report " + html, second.stderr)
        with open(html) as f:
            self.assertIn(MARKER, f.read(4096))

        notes = self.path("notes.html")
        with open(notes, "w") as f:
            f.write("<p>my notes</p>")
        done = vexhost("--sim", "report", "-o", notes)
        self.assertEqual(done.returncode, 1)
        self.assertIn("not a report of vexhost", done.stderr)
        with open(notes) as f:
            self.assertEqual(f.read(), "<p>my notes</p>")

        # The JSON is refused the same way, before anything is written.
        os.remove(html)
        done = vexhost("--sim", "report", "-o", html, "--json", notes)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(os.listdir(self.folder.name), ["notes.html"])

    def test_usage_errors(self):
        for args in (["-o", "same", "--json", "same"], ["-o", ""], ["extra"]):
            done = vexhost("--sim", "report", *args, cwd=self.folder.name)
            self.assertEqual(done.returncode, 2, args)
            self.assertEqual(os.listdir(self.folder.name), [], args)

    def test_page_follows_the_language(self):
        # A test's reason for not running too; the JSON keeps it in English.
        english_reason = "the test takes chassis numbers up to 10"
        for args, lang, label, reason in (
                (["--lang", "de"], "de", "<h2>Zusammenfassung</h2>",
                 "der Test nimmt Chassisnummern bis 10 an"),
                ([], "en", "<h2>Summary</h2>", english_reason)):
            html, data = self.path("r-%s.html" % lang), self.path("r-%s.json" % lang)
            done = vexhost("--sim=" + os.path.join(RACKS, "full.xml"), *args, "report",
                           "--run-tests", "-o", html, "--json", data)
            self.assertEqual(done.returncode, 0, done.stderr)
            with open(html) as f:
                page = f.read()
            self.assertIn('<html lang="%s">' % lang, page)
            self.assertIn(label, page)
            self.assertIn(reason, page)
            with open(data) as f:
                reasons = [t["reason"] for t in json.load(f)["tests"]]
            self.assertIn(english_reason, reasons)

    def test_html_header_and_policy(self):
        html = self.path("r.html")
        self.assertEqual(vexhost("--sim", "report", "-o", html).returncode, 0)
        with open(html) as f:
            page = f.read()
        policy = re.search(r'http-equiv="Content-Security-Policy" content="([^"]*)"', page)
        self.assertIsNotNone(policy)
        self.assertIn("default-src 'none'", policy.group(1))
        self.assertNotIn("unsafe-inline", policy.group(1))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
