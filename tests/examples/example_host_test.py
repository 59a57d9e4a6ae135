#!/usr/bin/env python3
"""example_host_test.py HOST COMPONENT SIMULATOR: runs the example host as an operator would:
answers its prompts, presses Ctrl-C during a prompt of UIDTest, and checks what it reports."""
import os
import re
import signal
import subprocess
import sys
import tempfile

host, component, simulator = sys.argv[1:4]
SERIAL = "PS3300912"  # the default rack's power supply enclosure, which the FRU test verifies


def fail(message, transcript):
    sys.exit("FAIL: %s\n--- host output ---\n%s" % (message, "".join(transcript)))


with tempfile.TemporaryDirectory() as folder:
    state = os.path.join(folder, "vorlan.state")
    env = dict(os.environ, XRBIPMB_LIBRARY=simulator, XRBIPMB_BUS_KBPS="0", LANG="C")
    env.pop("XRBIPMB_RACK", None)
    process = subprocess.Popen([host, state, component], stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                               env=env)
    transcript, interrupted = [], False
    for line in process.stdout:
        transcript.append(line)
        if line.startswith("prompt rack0 UIDTest:") and not interrupted:
            interrupted = True
            process.send_signal(signal.SIGINT)  # the operator stops the test
            cancel = process.stdout.readline()
            transcript.append(cancel)
            if cancel != "cancel Success\n":
                fail("no cancel answer after Ctrl-C", transcript)
        if line.startswith("prompt "):
            answer = SERIAL if "Serial Number" in line else "0"
            process.stdin.write(answer + "\n")
            process.stdin.flush()
    process.stdin.close()
    errors = process.stderr.read()
    status = process.wait(timeout=30)
    if status != 0:
        fail("exit status %d; standard error:\n%s" % (status, errors), transcript)
    results = dict(re.findall(r"^result rack0 (\w+): (\w+)", "".join(transcript), re.M))
    expected = {"RackLEDTest": "passed", "UIDTest": "canceled",
                "firmwareValidationTest": "passed", "chassisPowerZoneTest": "passed",
                "NoFaultsFoundTest": "failed", "VerifyUpdateFruTest": "passed",
                "serialNumberFormatTest": "passed"}
    if results != expected:
        fail("results %s, expected %s" % (results, expected), transcript)
    lines = [line.rstrip("\n") for line in transcript]
    if "device rack0: Lab Rack 07" not in lines:
        fail("the rack was not identified", transcript)
    # Saved, restored, and a test run on the restored device without a new identification.
    tail = lines[lines.index("saved " + state):]
    if tail[1:3] != ["restored " + state, "result rack0 firmwareValidationTest: passed"]:
        fail("no run on the restored component", transcript)
    if not os.path.getsize(state):
        fail("no state file", transcript)
    if "event Error:" in errors:
        fail("an Error event:\n" + errors, transcript)
print("example host: identified, ran seven tests, canceled one, saved and restored")
