#!/usr/bin/env python3
"""Checks of the playthrough's output (scripts/playthrough.sh), with the standard library only.

  playthrough-check.py shots FOLDER   every PNG shows something (not one colour) and differs from the
                                      one taken before it
  playthrough-check.py wav FILE       the 16-bit WAV is not silent, in its first and in its second half
                                      (a tenth of every second is read)
  playthrough-check.py frames FILE    the frame times the game wrote (RE_FRAME_TIMES, milliseconds a
                                      line): their count, median (p50) and 99th percentile (p99)
  playthrough-check.py bench FILE     powder_bench_frame's JSON report: its level frame's p50 and p99
                                      over plain OpenGL's, per rasteriser thread count

Prints one line of findings; exit code 1 when a check fails.
"""

import struct
import sys
import zlib
from pathlib import Path

SILENCE_PEAK = 64  # of 32767: below it a second counts as silent


def read_png(path):
    """The unfiltered scanlines of an 8-bit RGB or RGBA PNG, as one bytes object."""
    data = path.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path.name} is not a PNG")
    pos, idat, header = 8, [], None
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        pos += 12 + length
    if header is None:
        raise ValueError(f"{path.name} has no header")
    width, height, depth, colour = header[:4]
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None:
        raise ValueError(f"{path.name}: only 8-bit RGB or RGBA pictures are read")
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if kind == 1:
            for i in range(channels, stride):
                row[i] = (row[i] + row[i - channels]) & 0xFF
        elif kind == 2:
            row = bytearray((a + b) & 0xFF for a, b in zip(row, previous))
        elif kind == 3:
            for i in range(stride):
                left = row[i - channels] if i >= channels else 0
                row[i] = (row[i] + ((left + previous[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                a = row[i - channels] if i >= channels else 0
                b = previous[i]
                c = previous[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append(bytes(row))
        previous = row
    return width, height, channels, b"".join(rows)


def distinct_colours(channels, pixels, limit=2):
    seen = set()
    for i in range(0, len(pixels), channels * 97):
        seen.add(pixels[i:i + 3])
        if len(seen) >= limit:
            break
    return len(seen)


def check_shots(folder):
    pictures = sorted(Path(folder).glob("*.png"), key=lambda p: p.stat().st_mtime_ns)
    if not pictures:
        return False, f"no pictures in {folder}"
    previous = None
    for picture in pictures:
        _, _, channels, pixels = read_png(picture)
        if distinct_colours(channels, pixels) < 2:
            return False, f"{picture.name} is one colour"
        if previous is not None and pixels == previous[1]:
            return False, f"{picture.name} is the same as {previous[0]}"
        previous = (picture.name, pixels)
    return True, f"{len(pictures)} pictures, none of one colour, each unlike the one before"


def check_wav(path):
    """Reads a short window of every second, so that long files are checked quickly."""
    with open(path, "rb") as wav:
        if wav.read(12)[8:] != b"WAVE":
            return False, f"{path} is not a WAV file"
        rate = channels = 0
        while True:
            head = wav.read(8)
            if len(head) < 8:
                return False, f"{path} has no sound"
            kind, length = struct.unpack("<4sI", head)
            if kind == b"fmt ":
                _, channels, rate, _, _, bits = struct.unpack("<HHIIHH", wav.read(length)[:16])
                if bits != 16:
                    return False, f"{path}: {bits}-bit samples"
            elif kind == b"data":
                break
            else:
                wav.seek(length + (length & 1), 1)
        if not rate:
            return False, f"{path} has no format"
        start = wav.tell()
        second = rate * channels * 2
        seconds = length // second
        loud = []
        for s in range(seconds):
            wav.seek(start + s * second)
            window = wav.read(second // 10 // 2 * 2)
            values = memoryview(window).cast("h")
            loud.append(max(map(abs, values), default=0) >= SILENCE_PEAK)
    half = seconds // 2
    first, last = sum(loud[:half]), sum(loud[half:])
    report = f"{seconds} s of sound, {first + last} of them not silent ({first} in the first half, {last} in the second)"
    return first > 0 and last > 0, report


def percentile(values, share):
    """The nearest-rank percentile of the values (share 0.5 for the median)."""
    ordered = sorted(values)
    rank = max(1, -(-len(ordered) * share // 1))
    return ordered[int(rank) - 1]


def check_frames(path):
    with open(path, encoding="ascii") as lines:
        frames = [float(line) for line in lines if line.strip()]
    if not frames:
        return False, f"{path} holds no frame"
    p50, p99 = percentile(frames, 0.5), percentile(frames, 0.99)
    return True, f"{len(frames)} frames: p50 {p50:.2f} ms, p99 {p99:.2f} ms"


def check_bench(path):
    import json

    with open(path, encoding="utf-8") as report:
        runs = json.load(report).get("benchmarks", [])
    found = [
        f"{run['label'].split(' ')[0]}: p50 {run['p50_over_plain_gl']:.2f}x, p99 {run['p99_over_plain_gl']:.2f}x"
        for run in runs
        if run.get("name", "").startswith("BM_LevelFrame/") and "p50_over_plain_gl" in run
    ]
    if not found:
        return False, f"{path} has no level frame against plain OpenGL"
    return True, "powder_bench_frame, the level frame over plain OpenGL: " + "; ".join(found)


CHECKS = {"shots": check_shots, "wav": check_wav, "frames": check_frames, "bench": check_bench}


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in CHECKS:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    check = CHECKS[sys.argv[1]]
    try:
        ok, report = check(sys.argv[2])
    except (OSError, ValueError, KeyError, zlib.error, struct.error) as error:
        ok, report = False, str(error)
    print(report)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
