#!/usr/bin/env python3
# Writes the hand-made PNG fixtures of bad-input.sh: files whose header or chunks say
# something no drawing program would write. Run from this folder; commit the results.
import struct
import zlib


def chunk(kind, data, length=None):
    body = kind + data
    size = len(data) if length is None else length
    return struct.pack('>I', size) + body + struct.pack('>I', zlib.crc32(body))


def png(width, height, chunks):
    ihdr = struct.pack('>IIBBBBB', width, height, 8, 3, 0, 0, 0)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) + b''.join(chunks)


palette = chunk(b'PLTE', bytes(3 * 256))
# An indexed image that claims 100000 by 100000 pixels, ten billion bytes of indices.
open('oversized.png', 'wb').write(png(100000, 100000, [palette, chunk(b'IDAT', zlib.compress(b'\0' * 64))]))
# An ancillary chunk that declares almost two gigabytes and holds a few bytes.
open('huge-chunk.png', 'wb').write(png(640, 2055, [chunk(b'sPLT', b'x\0' + bytes(8), length=0x71000000)]))
