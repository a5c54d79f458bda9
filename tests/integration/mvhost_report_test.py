#!/usr/bin/env python3
"""mvhost's reports read back with Python's own JSON and CSV parsers.

    mvhost_report_test.py FOLDER HOST PLUGIN [WRAPPER]

runs HOST PLUGIN (through WRAPPER, e.g. the wine runner, when given) in
FOLDER on WAV files made here with a known answer.
"""
import csv
import errno
import io
import json
import math
import os
import resource
import signal
import struct
import subprocess
import sys
import unittest

FOLDER, HOST, PLUGIN = sys.argv[1:4]
WRAPPER = sys.argv[4:5]
RATE = 44100


def write_float_wav(path, frames, channels):
    """A WAV file of 32-bit floats; `frames` is a list of per-frame tuples."""
    data = b"".join(struct.pack("<%df" % channels, *frame) for frame in frames)
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(data), b"WAVE", b"fmt ", 16, 3,
                         channels, RATE, RATE * 4 * channels, 4 * channels, 32, b"data", len(data))
    with open(os.path.join(FOLDER, path), "wb") as out:
        out.write(header + data)


def known_signal():
    """Left: short pulses over the lower ceiling (0.2875 at 44.1 kHz) at 1000
    and 2000, merged into one range as they lie closer than 1/30 s; pulses
    over both at 10000 and at 30001. Right: 0.4 from the first sample on, a
    NaN at 100 (the frame after it measured against 0), infinities at 200
    and 201, silence after."""
    left = [0.0] * (2 * RATE)
    for frame, value in ((1000, 0.3), (2000, 0.3), (10000, 0.5), (30000, -0.25),
                         (30001, 0.25)):
        left[frame] = value
    right = [0.4] * 200 + [0.0] * (2 * RATE - 200)
    right[100] = math.nan
    right[200] = math.inf
    right[201] = -math.inf
    return list(zip(left, right))


def run(*arguments):
    # Wine takes its working folder from PWD.
    result = subprocess.run(WRAPPER + [HOST, PLUGIN] + list(arguments), cwd=FOLDER,
                            env=dict(os.environ, PWD=FOLDER), capture_output=True, timeout=300)
    return result.returncode, result.stdout.decode("utf-8"), result.stderr.decode("utf-8")


def ranges(record, ceiling):
    return [(r["first_frame"], r["last_frame"], r["start_seconds"], r["end_seconds"])
            for r in record["over_%s_ranges" % ceiling]]


class KnownExceedances(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        write_float_wav("known.wav", known_signal(), 2)
        write_float_wav("all-nan.wav", [(math.nan,)] * 10, 1)
        code, cls.json_text, err = run("known.wav", "all-nan.wav", "--report", "json")
        assert code == 0, err
        code, cls.csv_text, err = run("known.wav", "all-nan.wav", "--report", "csv")
        assert code == 0, err
        cls.report = json.loads(cls.json_text)

    def test_report_has_its_schema_and_one_record_per_file_and_channel(self):
        self.assertEqual(self.report["schema_version"], 1)
        self.assertEqual([(r["file"], r["channel"]) for r in self.report["records"]],
                         [("known.wav", "left"), ("known.wav", "right"),
                          ("all-nan.wav", "left"), ("all-nan.wav", "right")])

    def test_left_channel_counts_and_merged_ranges(self):
        left = self.report["records"][0]
        self.assertEqual(left["largest_slew"], 0.5)
        self.assertEqual(left["largest_slew_frame"], 10000)
        self.assertEqual(left["largest_slew_seconds"], 0.22676)
        self.assertFalse(left["largest_slew_at_first_sample"])
        self.assertEqual(left["sample_peak"], 0.5)
        self.assertEqual(left["ceiling_1970"], 0.2875)
        self.assertEqual(left["ceiling_1990"], 0.48125)
        self.assertEqual(left["over_1970_samples"], 7)
        self.assertEqual(ranges(left, 1970), [(1000, 2001, 0.02268, 0.04537),
                                              (10000, 10001, 0.22676, 0.22678),
                                              (30001, 30001, 0.68029, 0.68029)])
        self.assertEqual(left["over_1990_samples"], 3)
        self.assertEqual(ranges(left, 1990), [(10000, 10001, 0.22676, 0.22678),
                                              (30001, 30001, 0.68029, 0.68029)])
        self.assertEqual((left["nan_samples"], left["infinite_samples"]), (0, 0))

    def test_right_channel_skips_nan_and_infinities_as_the_meter(self):
        right = self.report["records"][1]
        self.assertEqual((right["nan_samples"], right["infinite_samples"]), (1, 2))
        self.assertEqual(right["largest_slew"], 0.4)
        self.assertEqual(right["largest_slew_frame"], 0)
        self.assertTrue(right["largest_slew_at_first_sample"])
        self.assertEqual(right["sample_peak"], 0.4)
        # 0.4 at the first sample and again after the NaN: one range.
        self.assertEqual(right["over_1970_samples"], 2)
        self.assertEqual(ranges(right, 1970), [(0, 101, 0.0, 0.00229)])
        self.assertEqual(right["over_1990_samples"], 0)

    def test_a_channel_without_a_finite_sample_has_null_values_beside_its_counts(self):
        record = self.report["records"][2]
        self.assertEqual(record["nan_samples"], 10)
        self.assertIsNone(record["sample_peak"])
        self.assertIsNone(record["largest_slew_frame"])
        self.assertEqual(record["largest_slew"], 0.0)

    def test_csv_holds_the_same_records(self):
        rows = list(csv.DictReader(io.StringIO(self.csv_text, newline="")))
        self.assertEqual(len(rows), len(self.report["records"]))
        for row, record in zip(rows, self.report["records"]):
            for name in ("file", "channel", "status", "precision"):
                self.assertEqual(row[name], record[name])
            for name in ("largest_slew", "sample_peak", "ceiling_1970", "nan_samples",
                         "over_1970_samples", "largest_slew_frame"):
                expected = record[name]
                self.assertEqual(float(row[name]) if row[name] else None,
                                 None if expected is None else float(expected), name)
            expected_ranges = " ".join("%.5f-%.5f" % (r[2], r[3]) for r in ranges(record, 1970)) \
                if "over_1970_ranges" in record else ""
            self.assertEqual(row["over_1970_ranges"], expected_ranges)


class Batch(unittest.TestCase):
    def test_jobs_give_results_in_input_order(self):
        # Lengths out of order: the longest start first, and the first file,
        # the shortest, starts last.
        lengths = [1, 6, 2, 5, 3, 4]
        names = []
        for i in range(6):
            name = "batch-%d.wav" % i
            frames = lengths[i] * RATE // 2
            write_float_wav(name, [((j % 50) / 100.0 * (i + 1) / 6, 0.0) for j in range(frames)],
                            2)
            names.append(name)
        code, out, err = run(*names, "--jobs", "3", "--report", "json",
                             "--report-file", "batch.json")
        self.assertEqual(code, 0, err)
        summaries = [line.split(":")[1].strip() for line in out.splitlines()
                     if line.startswith("input:")]
        self.assertEqual(summaries, names)
        with open(os.path.join(FOLDER, "batch.json"), encoding="utf-8") as report:
            records = json.load(report)["records"]
        self.assertEqual([r["file"] for r in records], [n for n in names for _ in (0, 1)])
        self.assertEqual([r["frames"] for r in records[::2]],
                         [length * RATE // 2 for length in lengths])


class ReportFile(unittest.TestCase):
    @unittest.skipIf(WRAPPER, "a limit of the Linux process")
    def test_a_failed_write_names_its_own_reason(self):
        write_float_wav("limited.wav", [(0.1, 0.0)] * 100, 2)

        def limit_written_files():
            # Writes past 64 bytes fail with EFBIG instead of ending the process.
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (64, resource.RLIM_INFINITY))

        result = subprocess.run([HOST, PLUGIN, "limited.wav", "--report", "json",
                                 "--report-file", "limited.json"], cwd=FOLDER,
                                preexec_fn=limit_written_files, capture_output=True, timeout=300)
        err = result.stderr.decode("utf-8")
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("limited.json: cannot write: " + os.strerror(errno.EFBIG), err)
        self.assertEqual([name for name in os.listdir(FOLDER) if name.startswith("limited.json")],
                         [])


if __name__ == "__main__":
    os.makedirs(FOLDER, exist_ok=True)
    unittest.main(argv=sys.argv[:1])
