#!/usr/bin/env python3
"""Writes the sound files the media tests play: a tone of 0.3 s as WAV (Python's wave module)
and as Ogg Vorbis, and one of 3 s as Ogg Vorbis (the Ogg files through libsndfile's C interface,
called from ctypes), so none is made by the code under test.

Usage: make-fixtures.py FOLDER
"""
import ctypes
import math
import os
import struct
import sys
import wave

RATE = 44100
SF_FORMAT_OGG = 0x200000
SF_FORMAT_VORBIS = 0x0060
SFM_WRITE = 0x20


class SFInfo(ctypes.Structure):
    _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int), ("channels", ctypes.c_int),
                ("format", ctypes.c_int), ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]


def tone(seconds):
    count = int(RATE * seconds)
    return [0.5 * math.sin(2 * math.pi * 440 * i / RATE) for i in range(count)]


def write_wav(path, samples):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", int(s * 32767)) for s in samples))


def write_ogg(path, samples):
    sndfile = ctypes.CDLL("libsndfile.so.1")
    sndfile.sf_open.restype = ctypes.c_void_p
    sndfile.sf_writef_float.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_float), ctypes.c_int64]
    sndfile.sf_close.argtypes = [ctypes.c_void_p]
    info = SFInfo(0, RATE, 1, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0, 0)
    handle = sndfile.sf_open(path.encode(), SFM_WRITE, ctypes.byref(info))
    if not handle:
        sys.exit("cannot write " + path)
    data = (ctypes.c_float * len(samples))(*samples)
    sndfile.sf_writef_float(handle, data, len(samples))
    sndfile.sf_close(handle)


def main():
    folder = sys.argv[1]
    write_wav(os.path.join(folder, "tone-short.wav"), tone(0.3))
    write_ogg(os.path.join(folder, "tone-short.ogg"), tone(0.3))
    write_ogg(os.path.join(folder, "tone-3s.ogg"), tone(3))


if __name__ == "__main__":
    main()
