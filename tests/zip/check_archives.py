#!/usr/bin/python3
"""Archives made by pemuMakeZipFile.dll under Wine, read back from Linux.

Makes a few source files (empty, a small text, a few MB of mixed data, one with a Hangul name),
has the DLL zip them all in one Wine run (zip_files.exe), then checks each archive with
`unzip -t`, extracts it with `unzip -p` and with Python's zipfile and compares the bytes, the
stored name bytes (CP949, no UTF-8 flag), the method, sizes, CRC and DOS time stamp.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import time
import unittest
import zipfile
import zlib

ARGS = None


def mixed_data(size):
    """Incompressible stretches between runs of text, so deflate both stores and shrinks."""
    rng = random.Random(949)
    out = bytearray()
    while len(out) < size:
        out += rng.randbytes(rng.randrange(1, 40000))
        out += "반복되는 한글 줄 and a repeated line\r\n".encode("cp949") * rng.randrange(1, 3000)
    return bytes(out[:size])


def local_seconds(stamp):
    return time.mktime(time.struct_time(stamp + (0, 0, -1)))


# name on disk, content, modification time (local), the stamp the archive must hold
CASES = [
    ("empty.txt", b"", (2021, 3, 4, 5, 6, 8), (2021, 3, 4, 5, 6, 8)),
    ("small.txt", "첫 줄\r\nsecond line\r\n".encode("cp949"), (2024, 12, 31, 23, 59, 58), (2024, 12, 31, 23, 59, 58)),
    # odd size: the last read is a partial piece
    ("mixed.bin", mixed_data(3 * 1024 * 1024 + 12345), (2010, 7, 1, 12, 0, 1), (2010, 7, 1, 12, 0, 0)),
    # before 1980 the DOS packing cannot hold the time; the earliest stamp stands in
    ("한글 자료.txt", "한글 자료 본문\n".encode("cp949") * 500, (1975, 6, 1, 10, 0, 0), (1980, 1, 1, 0, 0, 0)),
]


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class ArchivesReadBackFromLinux(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        work = ARGS.work
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        cls.archives = {}
        tool_args = []
        for name, content, mtime, _ in CASES:
            source = os.path.join(work, name)
            with open(source, "wb") as f:
                f.write(content)
            os.utime(source, (local_seconds(mtime), local_seconds(mtime)))
            archive = source + ".zip"
            cls.archives[name] = archive
            tool_args += [windows_path(source), windows_path(archive)]
        # An older file at one archive path is replaced, not appended to.
        with open(cls.archives["small.txt"], "wb") as f:
            f.write(b"not an archive" * 1000)
        run = subprocess.run([ARGS.wine_run, ARGS.tool] + tool_args, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=110)
        cls.tool_output = run.stdout.decode("cp949", errors="replace")
        cls.tool_status = run.returncode

    def test_every_archive_was_made(self):
        self.assertEqual(self.tool_status, 0, self.tool_output)

    def test_unzip_tests_and_extracts_each_archive(self):
        for name, content, _, _ in CASES:
            with self.subTest(name=name):
                archive = self.archives[name]
                tested = subprocess.run(["unzip", "-t", archive], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
                self.assertEqual(tested.returncode, 0, tested.stdout)
                self.assertIn(b"No errors detected", tested.stdout)
                extracted = subprocess.run(["unzip", "-p", archive], stdout=subprocess.PIPE, check=True)
                self.assertEqual(extracted.stdout, content)

    def test_zipfile_reads_one_entry_with_its_name_bytes_and_stamp(self):
        for name, content, _, stamp in CASES:
            with self.subTest(name=name):
                with zipfile.ZipFile(self.archives[name]) as zf:
                    self.assertIsNone(zf.testzip())
                    infos = zf.infolist()
                    self.assertEqual(len(infos), 1)
                    info = infos[0]
                    # Without the UTF-8 flag zipfile decodes names as CP437, a byte-for-byte map.
                    self.assertEqual(info.flag_bits & 0x800, 0)
                    self.assertEqual(info.filename.encode("cp437"), name.encode("cp949"))
                    self.assertEqual(info.compress_type, zipfile.ZIP_DEFLATED)
                    self.assertEqual(info.file_size, len(content))
                    self.assertEqual(info.CRC, zlib.crc32(content))
                    self.assertEqual(info.date_time, stamp)
                    self.assertEqual(zf.read(info), content)
                with zipfile.ZipFile(self.archives[name], metadata_encoding="cp949") as zf:
                    self.assertEqual(zf.namelist(), [name])

    def test_mixed_data_is_compressed(self):
        with zipfile.ZipFile(self.archives["mixed.bin"]) as zf:
            info = zf.infolist()[0]
        self.assertLess(info.compress_size, info.file_size)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--tool", required=True)
    parser.add_argument("--work", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
