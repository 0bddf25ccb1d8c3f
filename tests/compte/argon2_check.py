#!/usr/bin/env python3
"""Checks a password record with the reference Argon2 library (libargon2),
independently of the library that wrote it. Reads the record and the password
as two lines of UTF-8 on stdin; exit status 0 when the password verifies."""
import ctypes
import ctypes.util
import sys

lib = ctypes.CDLL(ctypes.util.find_library("argon2") or "libargon2.so.1")
lib.argon2_verify.argtypes = [ctypes.c_char_p, ctypes.c_void_p, ctypes.c_size_t, ctypes.c_int]
ARGON2_ID = 2
record, password = sys.stdin.buffer.read().split(b"\n", 1)
sys.exit(0 if lib.argon2_verify(record, password, len(password), ARGON2_ID) == 0 else 1)
