"""PNG encoding for the drawing scripts, standard library only."""

import struct
import zlib


def encode_png(width, height, rows, alpha):
    """The PNG file of 8-bit pixels; rows yields each row's bytes, RGBA or RGB."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)

    raw = bytearray()
    for row in rows:
        raw.append(0)  # filter: none
        raw.extend(row)
    colour_type = 6 if alpha else 2
    header = struct.pack('>IIBBBBB', width, height, 8, colour_type, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header)
            + chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b''))
