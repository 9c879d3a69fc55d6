#!/usr/bin/env python3
"""Writes a copy of a TrueType font under another family name.

Usage: make_standin_font.py SOURCE.ttf TARGET.ttf FAMILY

The family a font system reports comes from the font's name table, not from
its file name, so the copy gets a name table of its own (family, style, full
and PostScript names, for Macintosh and Windows), with the table directory,
the checksums and the head table's adjustment worked out again. Only the
standard library is used.
"""
import struct
import sys


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def name_table(family):
    names = {1: family, 2: "Regular", 4: family, 6: family.replace(" ", "")}
    records = []
    strings = b""
    # Sorted by platform, encoding, language and name, as the format asks.
    for platform, encoding, language, codec in ((1, 0, 0, "mac_roman"), (3, 1, 0x409, "utf-16-be")):
        for name_id in sorted(names):
            text = names[name_id].encode(codec)
            records.append(struct.pack(">6H", platform, encoding, language, name_id, len(text), len(strings)))
            strings += text
    header = struct.pack(">3H", 0, len(records), 6 + 12 * len(records))
    return header + b"".join(records) + strings


def main(source, target, family):
    font = open(source, "rb").read()
    version, count = struct.unpack(">IH", font[:6])
    tables = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack(">4sIII", font[12 + 16 * i:28 + 16 * i])
        tables[tag] = font[offset:offset + length]
    tables[b"name"] = name_table(family)
    head = bytearray(tables[b"head"])
    head[8:12] = b"\0\0\0\0"  # checkSumAdjustment, worked out below
    tables[b"head"] = bytes(head)

    tags = sorted(tables)
    power = 1
    while power * 2 <= len(tags):
        power *= 2
    search_range = power * 16
    directory = struct.pack(">IHHHH", version, len(tags), search_range, power.bit_length() - 1,
                            len(tags) * 16 - search_range)
    offset = 12 + 16 * len(tags)
    body = b""
    for tag in tags:
        data = tables[tag]
        directory += struct.pack(">4sIII", tag, checksum(data), offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    whole = bytearray(directory + body)
    adjustment = (0xB1B0AFBA - checksum(bytes(whole))) & 0xFFFFFFFF
    head_at = offset + sum(len(tables[t]) + (-len(tables[t]) % 4) for t in tags[:tags.index(b"head")])
    whole[head_at + 8:head_at + 12] = struct.pack(">I", adjustment)
    open(target, "wb").write(whole)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
