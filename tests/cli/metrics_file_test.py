#!/usr/bin/env python3
"""vexhost's answer when it cannot be written, and `--format=prometheus id -o FILE` read by
the real collector: Debian's prometheus-node-exporter on a loopback port, its textfile
directory the folder vexhost writes to, scraped while vexhost rewrites the file.

usage: metrics_file_test.py VEXHOST
"""
import os
import resource
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.request

from prometheus_client.parser import text_string_to_metric_families

VEXHOST = sys.argv[1]
EXPORTER = shutil.which("prometheus-node-exporter") or shutil.which("node_exporter")
IN_CI = os.environ.get("CI") == "true"


def vexhost(*args, stdout=subprocess.PIPE, preexec_fn=None):
    env = dict(os.environ)
    env.pop("XRBIPMB_RACK", None)
    return subprocess.run([VEXHOST, "--sim", "-q", *args], stdout=stdout,
                          stderr=subprocess.PIPE, text=True, env=env, stdin=subprocess.DEVNULL,
                          timeout=60, preexec_fn=preexec_fn)


def vexhost_samples(text):
    """The rack's samples of a metrics text, as a set of (name, labels, value)."""
    return {(s.name, tuple(sorted(s.labels.items())), s.value)
            for family in text_string_to_metric_families(text) for s in family.samples
            if s.name.startswith("vexhost_")}


class AnswerNotWritten(unittest.TestCase):
    def test_a_full_standard_output_is_status_8_with_a_message(self):
        for args in (["--format=prometheus", "id"], ["--format=json", "id"], ["--xml", "id"],
                     ["id"], ["catalog"], ["--help"]):
            with self.subTest(args=args), open("/dev/full", "w") as full:
                done = vexhost(*args, stdout=full)
                self.assertEqual(done.returncode, 8, done.stderr)
                self.assertRegex(done.stderr, r"^vexhost: write error(: No space left on device)?\n$")

    def test_a_closed_standard_output_is_status_8(self):
        done = subprocess.run([VEXHOST, "--sim", "-q", "id"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True, timeout=60,
                              preexec_fn=lambda: os.close(1))
        self.assertEqual(done.returncode, 8, done.stderr)
        self.assertEqual(done.stderr, "vexhost: write error: Bad file descriptor\n")


class OutputFile(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="metrics_file_")
        self.path = os.path.join(self.folder, "vexhost.prom")
        self.addCleanup(shutil.rmtree, self.folder)

    def test_a_new_file_is_readable_by_the_collector_whatever_the_umask(self):
        old = os.umask(0o077)
        try:
            done = vexhost("--format=prometheus", "id", "-o", self.path)
        finally:
            os.umask(old)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout, "")
        self.assertEqual(stat.S_IMODE(os.stat(self.path).st_mode), 0o644)
        with open(self.path) as written:
            self.assertEqual(vexhost_samples(written.read()),
                             vexhost_samples(vexhost("--format=prometheus", "id").stdout))
        self.assertEqual(os.listdir(self.folder), ["vexhost.prom"])

    def test_what_cannot_take_the_metrics_is_left_as_it_was(self):
        fifo = os.path.join(self.folder, "fifo.prom")
        os.mkfifo(fifo)
        # A link to a file that is not the metrics' (root's cron job and a link to /etc/passwd).
        victim_folder = tempfile.mkdtemp(prefix="metrics-victim-")
        self.addCleanup(shutil.rmtree, victim_folder)
        victim = os.path.join(victim_folder, "passwd")
        with open(victim, "w") as kept:
            kept.write("root:x:0:0\n")
        link = os.path.join(self.folder, "link.prom")
        os.symlink(victim, link)
        with open(self.path, "w") as old:
            old.write("old\n")
        os.chmod(self.path, 0o640)

        def one_kilobyte_files():
            resource.setrlimit(resource.RLIMIT_FSIZE, (1024, 1024))
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)

        cases = [
            ("a FIFO", fifo, None, "(a FIFO)"),
            ("a symbolic link", link, None, "(a symbolic link)"),
            ("a missing folder", os.path.join(self.folder, "none", "x.prom"), None,
             "No such file or directory"),
            ("a full disk", self.path, one_kilobyte_files, "File too large"),
        ]
        for what, path, limit, reason in cases:
            with self.subTest(what):
                done = vexhost("--format=prometheus", "id", "-o", path, preexec_fn=limit)
                self.assertEqual(done.returncode, 8, done.stderr)
                self.assertIn("vexhost: cannot write " + path, done.stderr)
                self.assertIn(reason, done.stderr)
        self.assertTrue(stat.S_ISFIFO(os.lstat(fifo).st_mode))
        self.assertTrue(os.path.islink(link))
        with open(victim) as kept:
            self.assertEqual(kept.read(), "root:x:0:0\n")
        with open(self.path) as old:
            self.assertEqual(old.read(), "old\n")
        self.assertEqual(stat.S_IMODE(os.stat(self.path).st_mode), 0o640)
        self.assertEqual(sorted(os.listdir(self.folder)), ["fifo.prom", "link.prom", "vexhost.prom"])

    def test_only_the_metrics_go_to_a_file(self):
        for args in (["id", "-o", self.path], ["--format=json", "id", "-o", self.path]):
            with self.subTest(args=args):
                done = vexhost(*args)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertFalse(os.path.exists(self.path))


def free_loopback_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


@unittest.skipUnless(EXPORTER or IN_CI, "prometheus-node-exporter is not installed")
class TextfileCollector(unittest.TestCase):
    REWRITES = 40  # vexhost runs that replace the file while it is scraped

    def setUp(self):
        self.assertIsNotNone(EXPORTER, "prometheus-node-exporter is not installed "
                             "(scripts/deps.sh installs it)")
        self.folder = tempfile.mkdtemp(prefix="textfile_")
        self.addCleanup(shutil.rmtree, self.folder)
        self.log = open(os.path.join(self.folder, "exporter.log"), "w+")
        self.addCleanup(self.log.close)
        port = free_loopback_port()
        self.url = "http://127.0.0.1:%d/metrics" % port
        self.exporter = subprocess.Popen(
            [EXPORTER, "--web.listen-address=127.0.0.1:%d" % port,
             "--collector.disable-defaults", "--collector.textfile",
             "--collector.textfile.directory=" + self.folder],
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT)
        self.addCleanup(self.stop_exporter)
        deadline = time.monotonic() + 15
        while True:
            try:
                self.scrape()
                break
            except OSError:
                if self.exporter.poll() is not None or time.monotonic() > deadline:
                    self.log.seek(0)
                    self.fail("the exporter did not start: " + self.log.read())
                time.sleep(0.05)

    def stop_exporter(self):
        self.exporter.send_signal(signal.SIGTERM)
        try:
            self.exporter.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.exporter.kill()
            self.exporter.wait()

    def scrape(self):
        with urllib.request.urlopen(self.url, timeout=5) as answer:
            return answer.read().decode()

    def test_every_scrape_sees_the_whole_file(self):
        path = os.path.join(self.folder, "vexhost.prom")
        expected = vexhost_samples(vexhost("--format=prometheus", "id").stdout)
        self.assertIn(("vexhost_rack_discovery_success", (), 1.0), expected)
        first = vexhost("--format=prometheus", "id", "-o", path)
        self.assertEqual(first.returncode, 0, first.stderr)

        failures = []

        def rewrite():
            for _ in range(self.REWRITES):
                done = vexhost("--format=prometheus", "id", "-o", path)
                if done.returncode != 0:
                    failures.append(done.stderr)

        writer = threading.Thread(target=rewrite)
        writer.start()
        scrapes = 0
        deadline = time.monotonic() + 60
        while (writer.is_alive() or scrapes < 20) and time.monotonic() < deadline:
            families = {f.name: f for f in text_string_to_metric_families(self.scrape())}
            scrapes += 1
            error = families["node_textfile_scrape_error"].samples[0].value
            self.assertEqual(error, 0, "scrape %d: the collector could not read the file" % scrapes)
            seen = {(s.name, tuple(sorted(s.labels.items())), s.value)
                    for name, family in families.items() if name.startswith("vexhost_")
                    for s in family.samples}
            self.assertEqual(seen, expected, "scrape %d saw another file" % scrapes)
        writer.join()
        self.assertEqual(failures, [])
        self.assertGreaterEqual(scrapes, 20)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
