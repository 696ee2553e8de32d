#!/usr/bin/env python3
"""Writes the kept corpus of the image readers' fuzz target
(tests/fuzz/corpus/image_readers): BMP files of every bit count, with colour
tables, run-length coded, top-down and with bit fields; SGI RGB files stored
verbatim and run-length coded; and damaged copies of them.

The corpus is replayed by test_engine_render, so the cases stay fixed; new
findings of a fuzzer run are added as files of their own (the name says what
they hold).

Run from anywhere: python3 tests/fuzz/make_image_corpus.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
FOLDER = os.path.join(HERE, 'corpus', 'image_readers')


def bmp(width, height, bits, colors=0, compression=0, table=None, rows=None, masks=None):
    stride = (width * bits + 31) // 32 * 4
    rows_count = abs(height)
    if rows is None:
        rows = b''.join(bytes((r * 31 + k * 7) & 0xff for k in range(stride)) for r in range(rows_count))
    if table is None:
        table = b''.join(struct.pack('<BBBB', 3 * i & 0xff, 2 * i & 0xff, i, 0) for i in range(colors))
    if masks:
        table = struct.pack('<III', *masks)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, compression, len(rows), 0, 0, colors, 0)
    offset = 14 + len(info) + len(table)
    size = offset + len(rows)
    return b'BM' + struct.pack('<IHHI', size, 0, 0, offset) + info + table + rows


def sgi_rle_row(values):
    """The SGI format's run-length coding of one channel of one row."""
    out = bytearray()
    i, n = 0, len(values)
    while i < n:
        start, k = i, i + 2
        while k < n and (values[k - 2] != values[k - 1] or values[k - 1] != values[k]):
            k += 1
        i = k - 2
        while start < i:
            todo = min(126, i - start)
            out += bytes([0x80 | todo]) + bytes(values[start:start + todo])
            start += todo
        value, run = values[i], i
        while i < n and values[i] == value:
            i += 1
        count = i - run
        while count:
            todo = min(126, count)
            out += bytes([todo, value])
            count -= todo
    return bytes(out) + b'\0'


def sgi(width, height, rle):
    header = struct.pack('>HBBHHHHII4s80s', 474, 1 if rle else 0, 1, 3, width, height, 3, 0, 255, b'',
                         b'corpus').ljust(512, b'\0')
    channel = lambda y, c: [((x * (c + 1) * 13) // 3 + y * 5) & 0xff if x % 7 else 9 for x in range(width)]
    if not rle:
        return header + b''.join(bytes(channel(y, c)) for c in range(3) for y in range(height))
    coded = [[sgi_rle_row(channel(y, c)) for y in range(height)] for c in range(3)]
    starts, lengths, data = [], [], b''
    offset = 512 + 8 * 3 * height
    for c in range(3):
        for y in range(height):
            starts.append(offset + len(data))
            lengths.append(len(coded[c][y]))
            data += coded[c][y]
    return header + struct.pack('>%dI' % (3 * height), *starts) + struct.pack('>%dI' % (3 * height), *lengths) + data


def with_size_field(data):
    return data[:2] + struct.pack('<I', len(data)) + data[6:]


def cases():
    yield 'bmp_1bit', bmp(9, 3, 1, 2)
    yield 'bmp_4bit', bmp(5, 4, 4, 16)
    yield 'bmp_8bit', bmp(6, 2, 8, 256)
    yield 'bmp_8bit_3_colors', bmp(6, 2, 8, 3)
    yield 'bmp_16bit', bmp(3, 3, 16)
    yield 'bmp_24bit', bmp(3, 2, 24)
    yield 'bmp_24bit_4_entry_table', bmp(3, 2, 24, 4)
    yield 'bmp_32bit', bmp(2, 2, 32)
    yield 'bmp_16bit_bit_fields', bmp(2, 2, 16, 0, 3, masks=(0xf800, 0x7e0, 0x1f))
    yield 'bmp_8bit_rle', bmp(4, 2, 8, 4, 1, rows=b'\x04\x01\x00\x00\x04\x02\x00\x01')
    yield 'bmp_4bit_rle', bmp(4, 2, 4, 16, 2, rows=b'\x04\x12\x00\x00\x04\x34\x00\x01')
    yield 'bmp_top_down', bmp(3, -2, 24)
    good = bmp(7, 5, 24)
    yield 'bmp_truncated_rows', with_size_field(good[:-9])
    yield 'bmp_truncated_header', with_size_field(good[:30])
    yield 'bmp_size_field_one_off', good[:2] + struct.pack('<I', len(good) + 1) + good[6:]
    yield 'bmp_pixel_offset_beyond', good[:10] + struct.pack('<I', 0x7ffffff0) + good[14:]
    yield 'bmp_huge_size', good[:18] + struct.pack('<ii', 0x7fffffff, 0x7fffffff) + good[26:]
    yield 'bmp_300_colors', good[:46] + struct.pack('<I', 300) + good[50:]
    yield 'sgi_verbatim', sgi(5, 3, False)
    yield 'sgi_rle', sgi(40, 4, True)
    rle = sgi(40, 4, True)
    yield 'sgi_rle_truncated', rle[:-20]
    yield 'sgi_rle_tables_truncated', rle[:560]
    yield 'sgi_verbatim_truncated', sgi(5, 3, False)[:-1]
    yield 'sgi_rle_run_past_row', rle[:512 + 96] + b'\x7f' + rle[512 + 97:]
    yield 'sgi_rle_start_beyond_file', rle[:512] + struct.pack('>I', 0xfffffff0) + rle[516:]
    yield 'sgi_four_channels', rle[:10] + struct.pack('>H', 4) + rle[12:]


def main():
    os.makedirs(FOLDER, exist_ok=True)
    for name, data in cases():
        with open(os.path.join(FOLDER, name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
