#!/usr/bin/env python3
"""vexhost's output for scripts and monitoring, checked with real parsers: the JSON against
docs/vexhost.schema.json (python3-jsonschema), the metrics with the Prometheus client's text
parser (and promtool where it is installed).

usage: output_formats_test.py VEXHOST SOURCE_DIR
"""
import copy
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

import jsonschema
from prometheus_client.parser import text_string_to_metric_families

VEXHOST, SOURCE = sys.argv[1], sys.argv[2]
RACKS = os.path.join(SOURCE, "examples", "racks")
with open(os.path.join(SOURCE, "docs", "vexhost.schema.json")) as schema_file:
    SCHEMA = json.load(schema_file)
VALIDATOR = jsonschema.Draft202012Validator(SCHEMA)


def vexhost(*args):
    env = dict(os.environ)
    env.pop("XRBIPMB_RACK", None)
    return subprocess.run([VEXHOST, *args], capture_output=True, text=True, env=env,
                          stdin=subprocess.DEVNULL, timeout=120)


def rack_json(model):
    done = vexhost("--sim=" + os.path.join(RACKS, model), "--format=json", "id")
    return done, json.loads(done.stdout)


def metrics(model):
    done = vexhost("--sim=" + os.path.join(RACKS, model), "--format=prometheus", "id")
    families = {f.name: f for f in text_string_to_metric_families(done.stdout)}
    return done, families


def samples(families, name):
    return [s for s in families[name].samples if s.name == name]


class JsonSchema(unittest.TestCase):
    def test_the_schema_is_a_valid_schema(self):
        jsonschema.Draft202012Validator.check_schema(SCHEMA)

    def test_every_document_validates(self):
        cases = [
            ["catalog"],
            ["id"],
            ["--sim=" + os.path.join(RACKS, "full.xml"), "id"],
            ["--sim=" + os.path.join(RACKS, "faults.xml"), "id"],
            ["--sim=/nonexistent/rack.xml", "id"],
            ["run", "rack0", "chassisPowerZoneTest"],
            ["run", "rack0", "UIDTest", "--retries", "0"],
            ["diagnose", "rack0"],
        ]
        for args in cases:
            with self.subTest(args=args):
                done = vexhost("--sim", "--format=json", *args)
                document = json.loads(done.stdout)
                VALIDATOR.validate(document)

    def test_unknown_fields_and_missing_key_fields_are_refused(self):
        _, document = rack_json("default.xml")
        VALIDATOR.validate(document)
        rack = ["devices", 0, "rack"]
        chassis = rack + ["chassis", 0]
        part = chassis + ["parts", 0]
        edits = [
            ([], "extra"), (["devices", 0], "extra"), (rack, "extra"), (chassis, "extra"),
            (part, "extra"), (["devices", 0, "tests", 0], "extra"),
            ([], "-devices"), (chassis, "-index"), (chassis, "-serialNumber"),
            (part, "-kind"), (part, "-fault"), (["devices", 0], "-name"),
        ]
        for path, edit in edits:
            with self.subTest(path=path, edit=edit):
                changed = copy.deepcopy(document)
                target = changed
                for step in path:
                    target = target[step]
                if edit.startswith("-"):
                    del target[edit[1:]]
                else:
                    target[edit] = 1
                self.assertFalse(VALIDATOR.is_valid(changed))

    def test_nothing_depends_on_the_language(self):
        done = vexhost("--sim", "--format=json", "catalog")
        self.assertNotIn("caption", done.stdout)
        self.assertNotIn("Zone Settings Test", done.stdout)


# Faults that the model of faults.xml leaves visible in the identification: chassis 0 is left
# out (its management processor does not answer), chassis 1's switch reports over-current and
# a failed fan, the board area of chassis 1's second component cannot be read (a gap in its
# enclosure numbering), and of the power supplies the second one reported (bay 3; bay 2 is
# not answered) has failed. (The bad checksum is in chassis 0, which is not reported.)
FAULTS_XML_FAULTS = {
    (0, "chassis", "NotReported"),
    (1, "switch1", "OverCurrent"),
    (1, "switch1", "Fan2Failed"),
    (1, "enclosureComponent2", "FruUnreadable"),
    (2, "powerSupply2", "Fail"),
}


class Faults(unittest.TestCase):
    def test_every_modelled_fault_is_in_the_json_and_a_gauge_of_one(self):
        _, document = rack_json("faults.xml")
        faults = {(f["chassis"], f["part"], f["word"])
                  for f in document["devices"][0]["rack"]["faults"]}
        self.assertEqual(faults, FAULTS_XML_FAULTS)
        _, families = metrics("faults.xml")
        gauges = {(int(s.labels["chassis"]), s.labels["part"], s.labels["status"]): s.value
                  for s in samples(families, "vexhost_fault")}
        self.assertEqual(gauges, {fault: 1 for fault in FAULTS_XML_FAULTS})
        part_faults = {(int(s.labels["chassis"]), s.labels["part"]): s.value
                       for s in samples(families, "vexhost_part_fault")}
        for chassis, part, _ in FAULTS_XML_FAULTS:
            if part != "chassis":
                self.assertEqual(part_faults[(chassis, part)], 1)
        self.assertEqual(part_faults[(2, "powerSupply1")], 0)

    def test_the_text_view_marks_the_same_words(self):
        done = vexhost("--sim", "id")
        marked = sorted(w[1:] for w in done.stdout.split() if w.startswith("!"))
        _, document = rack_json("default.xml")
        faults = sorted(f["word"] for f in document["devices"][0]["rack"]["faults"])
        self.assertEqual(marked, faults)


class Metrics(unittest.TestCase):
    def test_one_series_per_chassis_and_per_part(self):
        done, families = metrics("full.xml")
        self.assertEqual(done.returncode, 0, done.stderr)
        _, document = rack_json("full.xml")
        chassis = document["devices"][0]["rack"]["chassis"]
        self.assertEqual(len(chassis), 12)
        for name in ("vexhost_chassis_fault", "vexhost_chassis_reported"):
            series = [s.labels["chassis"] for s in samples(families, name)]
            self.assertEqual(sorted(series, key=int), [str(c["index"]) for c in chassis])
        parts = sorted((str(c["index"]), p["id"]) for c in chassis for p in c["parts"])
        series = sorted((s.labels["chassis"], s.labels["part"])
                        for s in samples(families, "vexhost_part_fault"))
        self.assertEqual(series, parts)
        self.assertTrue(all(s.value in (0, 1) for s in samples(families, "vexhost_part_fault")))

    def test_readings_and_firmware(self):
        _, families = metrics("default.xml")
        temperatures = {(s.labels["chassis"], s.labels["part"], s.labels["sensor"]): s.value
                        for s in samples(families, "vexhost_temperature_celsius")}
        self.assertEqual(temperatures[("0", "bladeEnclosureController", "current")], 27)
        self.assertEqual(temperatures[("2", "powerSupply1", "output")], 35)
        volts = {(s.labels["chassis"], s.labels["rail"]): s.value
                 for s in samples(families, "vexhost_voltage_volts")}
        self.assertEqual(volts[("0", "A")], 48)
        lines = [s.value for s in samples(families, "vexhost_power_supply_line_voltage_volts")]
        self.assertEqual(lines, [230, 231, 0, 229, 230])
        firmware = {(s.labels["chassis"], s.labels["part"]): s.labels["version"]
                    for s in samples(families, "vexhost_firmware_info")}
        self.assertEqual(firmware[("0", "chassisController")], "2.10")
        self.assertEqual(firmware[("0", "managementProcessor")], "1.74")

    def test_a_failed_discovery_is_a_metric_too(self):
        done = vexhost("--sim=/nonexistent/rack.xml", "--format=prometheus", "id")
        self.assertEqual(done.returncode, 6)
        families = {f.name: f for f in text_string_to_metric_families(done.stdout)}
        self.assertEqual(samples(families, "vexhost_rack_discovery_success")[0].value, 0)

    def test_promtool_accepts_the_metrics(self):
        if not shutil.which("promtool"):
            # A skipped check shows as passed in CTest: in CI the checker must be there.
            if os.environ.get("CI") == "true":
                self.fail("promtool is not installed (scripts/deps.sh installs prometheus)")
            self.skipTest("promtool is not installed")
        for model in ("default.xml", "faults.xml", "full.xml"):
            done = vexhost("--sim=" + os.path.join(RACKS, model), "--format=prometheus", "id")
            check = subprocess.run(["promtool", "check", "metrics"], input=done.stdout,
                                   capture_output=True, text=True)
            self.assertEqual(check.returncode, 0, check.stdout + check.stderr)


def checksum(data):
    return (-sum(data)) & 0xFF


def info_area(fields, fixed):
    """An IPMI FRU info area: version 1, length, the fixed bytes, 8-bit text fields, the end
    marker, padding and the checksum."""
    body = bytes(fixed)
    for text in fields:
        body += bytes([0xC0 | len(text)]) + text.encode()
    body += b"\xc1"
    length = (len(body) + 2 + 1 + 7) // 8 * 8
    area = bytes([1, length // 8]) + body
    area += bytes(length - len(area) - 1)
    return area + bytes([checksum(area)])


def fru_image():
    chassis = info_area(["412345-001", "NX1A0012"], [0x17])
    board = info_area(["Nordlys Electronics", "Server Blade S20", "2V1234ABCD0001", "301234-K01",
                       ""], [0, 0x10, 0x3C, 0x5A])
    header = bytes([1, 0, 1, 1 + len(chassis) // 8, 0, 0, 0])
    header += bytes([checksum(header)])
    return bytearray(header + chassis + board)


def multi_record(data):
    """A last multi-record of type 0xD0: the 5-byte header with data and header checksums."""
    header = bytes([0xD0, 0x82, len(data), checksum(data)])
    return header + bytes([checksum(header)]) + bytes(data)


def mezz_image():
    """fru_image with a mezzanine port record (OEM sub-type 0x30): one port present, named
    NIC0, with a 2-byte port identifier 0a:0b."""
    data = bytearray(48)
    data[3] = 0x30
    data[11] = 1  # port 1 present
    data[29:31] = b"\x01\x00"  # port 1 has an identifier
    data[47] = 1  # one CLP string: port 1's name
    data += b"\x11NIC0\x00" + bytes([2, 0x0A, 0x0B])  # then identifiers of 2 bytes
    image = fru_image()
    image += bytes((-len(image)) % 8)
    image[5] = len(image) // 8
    image[7] = checksum(image[:7])
    return image + multi_record(data)


class Fru(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.folder)

    def image(self, name, data):
        path = os.path.join(self.folder, name)
        with open(path, "wb") as out:
            out.write(bytes(data))
        return path

    def test_faults_are_listed_and_check_fails_on_them(self):
        good = fru_image()
        bad_chassis = bytearray(good)
        bad_chassis[8 + 4] ^= 0xFF
        bad_header = bytearray(good)
        bad_header[3] += 1
        cut = good[:good[3] * 8]  # ends where the board area would begin
        cases = [
            (good, []),
            (bad_chassis, ["  fault: chassis: checksum failed (left out)"]),
            (bad_header, ["  fault: header: checksum failed (nothing decoded)"]),
            (cut, ["  fault: board: starts past the end of the image (left out)"]),
            (good[:4], ["  fault: image: 4 bytes, not 8 to 1024 (nothing decoded)"]),
            # read only up to one byte past the limit: its size is not known
            (good + bytes(2000), ["  fault: image: more than 1024 bytes (nothing decoded)"]),
        ]
        for data, faults in cases:
            with self.subTest(faults=faults):
                path = self.image("card.fru", data)
                plain = vexhost("--sim", "fru", path)
                self.assertEqual(plain.returncode, 0, plain.stderr)
                listed = [line for line in plain.stdout.splitlines() if "fault:" in line]
                self.assertEqual(listed, faults)
                checked = vexhost("--sim", "fru", "--check", path)
                self.assertEqual(checked.returncode, 1 if faults else 0)
                document = json.loads(vexhost("--sim", "--format=json", "fru", path).stdout)
                VALIDATOR.validate(document)
                self.assertEqual(len(document["images"][0]["faults"]), len(faults))
        fields = json.loads(vexhost("--sim", "--format=json", "fru",
                                    self.image("good.fru", good)).stdout)["images"][0]["fields"]
        self.assertIn({"name": "boardSerialNumber", "value": "2V1234ABCD0001"}, fields)

    def test_a_multi_record_with_a_bad_data_checksum_is_shown_and_said_to_be_so(self):
        good = mezz_image()
        bad = bytearray(good)
        bad[-1] ^= 0x01  # the port identifier's last byte: 0a:0b becomes 0a:0a
        for data, identifier, faults in [
                (good, "0a:0b", []),
                (bad, "0a:0a", ["  fault: multiRecord: record 0: data checksum failed "
                                "(shown as read)"])]:
            with self.subTest(identifier=identifier):
                path = self.image("mezz.fru", data)
                plain = vexhost("--sim", "fru", path)
                self.assertEqual(plain.returncode, 0, plain.stderr)
                self.assertEqual([line for line in plain.stdout.splitlines() if "fault:" in line],
                                 faults)
                document = json.loads(vexhost("--sim", "--format=json", "fru", path).stdout)
                VALIDATOR.validate(document)
                image = document["images"][0]
                self.assertIn({"name": "MezzPortID", "value": identifier}, image["fields"])
                self.assertEqual([f["problem"] for f in image["faults"]],
                                 [f.split(": ", 2)[2] for f in faults])

    def test_area_versions_and_every_multi_record_are_checked(self):
        def record(data, last):
            head = bytes([0xD0, 0x02 | (0x80 if last else 0), len(data), checksum(data)])
            return head + bytes([checksum(head)]) + data

        good = fru_image()
        records_at = len(good)
        good[5] = records_at // 8
        good[7] = checksum(good[:7])
        good += record(bytes([0, 0, 0, 0x31, 1]), False) + record(bytes([0, 0, 0, 0x02]), True)
        first_data = records_at + 5
        second_header = first_data + 5
        board = good[3] * 8

        def changed(offset, delta, balance=None):
            """One byte changed by delta, and the byte at balance by -delta, so the sum that
            covers both still checks out and only the check named in the case can fail."""
            data = bytearray(good)
            data[offset] = (data[offset] + delta) & 0xFF
            if balance is not None:
                data[balance] = (data[balance] - delta) & 0xFF
            return data

        board_checksum = board + good[board + 1] * 8 - 1
        cases = [
            (good, []),
            (changed(first_data, 1),
             ["  fault: multiRecord: record 0: data checksum failed (shown as read)"]),
            (changed(second_header + 4, 1),
             ["  fault: multiRecord: record 1: header checksum failed (left out)"]),
            (changed(second_header + 3, 1, second_header + 4),
             ["  fault: multiRecord: record 1: data checksum failed (shown as read)"]),
            (changed(board, 1, board_checksum), ["  fault: board: format version 0x02, not 0x01"]),
        ]
        for data, faults in cases:
            with self.subTest(faults=faults):
                path = self.image("records.fru", data)
                plain = vexhost("--sim", "fru", path)
                listed = [line for line in plain.stdout.splitlines() if "fault:" in line]
                self.assertEqual(listed, faults, plain.stdout)
                checked = vexhost("--sim", "fru", "--check", path)
                self.assertEqual(checked.returncode, 1 if faults else 0)

    def test_an_unreadable_file_names_the_systems_reason(self):
        for path, reason in [(os.path.join(self.folder, "missing.fru"), "No such file or directory"),
                             (self.folder, "Is a directory")]:
            done = vexhost("--sim", "fru", path)
            self.assertEqual(done.returncode, 1)
            self.assertIn("cannot read %s: %s" % (path, reason), done.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
