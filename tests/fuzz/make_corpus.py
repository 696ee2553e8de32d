#!/usr/bin/env python3
"""Writes the kept corpus of the fuzz targets (tests/fuzz/corpus).

The VTF cases (corpus/vtf_file) are VTF files as they stand: the three forms,
one byte-swapped, and the broken files of the parser's tests; test_engine_vtf
replays them.

Each case is a geometry as a broken or hostile file could deliver it, in the
byte form that FuzzInput.h reads. The corpus is replayed by test_engine_data,
so the cases stay fixed; new findings of a fuzzer run are added as files of
their own (the name says what they hold).

Run from anywhere: python3 tests/fuzz/make_corpus.py
"""
import bz2
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
INT_MIN = -2**31
INT_MAX = 2**31 - 1
NULL, UNKNOWN, HEXAHEDRON, TETRAHEDRON, QUAD = 22, 21, 9, 8, 3
NODES = {NULL: 0, UNKNOWN: 0, HEXAHEDRON: 8, TETRAHEDRON: 4, QUAD: 4}


def I(v):
    if 0 <= v < 250:
        return bytes([v])
    if v == INT_MIN:
        return bytes([250])
    if v == INT_MAX:
        return bytes([251])
    if v == -1:
        return bytes([252])
    if -255 <= v < 0:
        return bytes([253, -v])
    return bytes([254]) + struct.pack('<i', v)


def F(v):
    if math.isnan(v):
        return bytes([202])
    if v == math.inf:
        return bytes([200])
    if v == -math.inf:
        return bytes([201])
    k = v * 2 + 100
    if k == int(k) and 0 <= k < 200:
        return bytes([int(k)])
    return bytes([212]) + struct.pack('<f', v)


def B(v):
    return bytes([v])


class Geometry:
    """Elements (type, start, nodes) and node coordinates."""

    def __init__(self, types, starts, connects, coords):
        self.types, self.starts, self.connects, self.coords = types, starts, connects, coords

    def encode(self):
        out = B(1)  # per-element types, starts given
        out += B(len(self.coords)) + B(len(self.types))
        for t in self.types:
            out += I(t)
        for s in self.starts:
            out += I(s)
        out += I(len(self.connects))
        for c in self.connects:
            out += I(c)
        for p in self.coords:
            for v in p:
                out += F(v)
        return out


def block(nx, ny, nz):
    coords = [(float(i), float(j), float(k)) for k in range(nz + 1) for j in range(ny + 1) for i in range(nx + 1)]

    def n(i, j, k):
        return i + (nx + 1) * (j + (ny + 1) * k)

    types, starts, connects = [], [], []
    for k in range(nz):
        for j in range(ny):
            for i in range(nx):
                types.append(HEXAHEDRON)
                starts.append(len(connects))
                connects += [n(i, j, k), n(i + 1, j, k), n(i + 1, j + 1, k), n(i, j + 1, k),
                             n(i, j, k + 1), n(i + 1, j, k + 1), n(i + 1, j + 1, k + 1), n(i, j + 1, k + 1)]
    return Geometry(types, starts, connects, coords)


def with_coords(g, changes):
    coords = list(g.coords)
    for index, p in changes.items():
        coords[index] = p
    return Geometry(g.types, g.starts, g.connects, coords)


def road_parameters(num_nodes, points, matrix=None):
    """Tool parameters of the road: a cut at z = 0.5, iso values along x,
    per-element and per-element-node values, the points to locate."""
    out = B(1 if matrix else 0)
    out += F(0.5) + F(0.5) + F(0.5)       # plane point
    out += F(0.0) + F(0.0) + F(1.0)       # plane normal
    out += F(1.5) + F(0.5) + F(2.5)       # iso value, iso-volume range
    out += F(1.0) + F(0.5)                # feature angle, tolerance
    out += B(3)                           # element-node values
    out += B(40) + b''.join(F(float(i % 8)) for i in range(40))
    out += B(10) + b''.join(F(float(i)) for i in range(10))
    out += b''.join(F(float(i % 5)) for i in range(num_nodes))
    out += B(4) + b''.join(F(1.0) for _ in range(12))
    out += F(0.5) + F(-0.5) + F(0.0)      # natural coordinates
    out += B(len(points)) + b''.join(F(v) for p in points for v in p)
    if matrix:
        out += b''.join(F(v) for v in matrix)
    return out


INSIDE = [(0.5, 0.5, 0.5), (1.5, 0.5, 0.5), (3.5, 3.5, 1.5), (2.25, 1.75, 0.25), (9.0, 9.0, 9.0)]
HOSTILE_POINTS = INSIDE + [(math.nan, 0.5, 0.5), (math.inf, 0.5, 0.5), (-math.inf, -math.inf, -math.inf),
                           (3e38, 0.5, 0.5), (-3e38, 0.5, 0.5)]
SHIFT = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5, 0, 0, 1]


def cases():
    good = block(4, 4, 2)  # 32 hexahedra: enough for the point grid
    last = len(good.coords) - 1
    yield 'regular_block', good, INSIDE
    # Two nodes so far apart along x that the box's width overflows a float.
    yield 'wide_x', with_coords(good, {0: (-3e38, 0.0, 0.0), last: (3e38, 4.0, 2.0)}), HOSTILE_POINTS
    yield 'wide_all_axes', with_coords(good, {0: (-3e38, -3e38, -3e38), last: (3e38, 3e38, 3e38)}), HOSTILE_POINTS
    yield 'infinite_node', with_coords(good, {0: (-math.inf, 0.0, 0.0), last: (math.inf, 4.0, 2.0)}), HOSTILE_POINTS
    yield 'infinite_box_one_side', with_coords(good, {last: (math.inf, math.inf, math.inf)}), HOSTILE_POINTS
    yield 'nan_node', with_coords(good, {0: (math.nan, 0.0, 0.0), 7: (0.0, math.nan, math.nan)}), HOSTILE_POINTS
    yield 'flat_block', with_coords(good, {i: (p[0], p[1], 0.0) for i, p in enumerate(good.coords)}), INSIDE
    yield 'huge_finite', with_coords(good, {i: (p[0] * 1e37, p[1] * 1e37, p[2] * 1e37)
                                            for i, p in enumerate(good.coords)}), HOSTILE_POINTS
    # Elements without nodes: the starts are positions all the same.
    for name, start in [('nodeless_start_int_min', INT_MIN), ('nodeless_start_int_max', INT_MAX),
                        ('nodeless_start_minus_one', -1)]:
        g = Geometry(good.types[:4] + [NULL] + good.types[4:8], good.starts[:4] + [start] + good.starts[4:8],
                     good.connects[:64], good.coords)
        yield name, g, INSIDE
    yield 'nodeless_beyond_empty_connectivity', Geometry([UNKNOWN, NULL], [0, 1], [], [(0, 0, 0)]), INSIDE
    yield 'nodeless_int_max_empty_connectivity', Geometry([UNKNOWN, NULL], [INT_MAX, INT_MIN], [], []), INSIDE
    # Node-less elements at valid positions: accepted, and every operation
    # passes over them.
    g = Geometry(good.types[:4] + [NULL, UNKNOWN] + good.types[4:32] + [NULL],
                 good.starts[:4] + [32, 32] + good.starts[4:32] + [256], good.connects, good.coords)
    yield 'nodeless_valid_starts', g, INSIDE
    # Starts out of order: the packed node counts are negative or huge.
    g = Geometry(good.types[:3], [16, 0, 8], good.connects[:24], good.coords)
    yield 'starts_out_of_order', g, INSIDE


# ---------------------------------------------------------------------------
# VTF files

class Vtf:
    """A binary VTF file written value by value ('<' or '>' byte order)."""

    def __init__(self, order='<'):
        self.order = order
        self.data = b''
        self.compressed = False

    def i(self, *values):
        self.data += b''.join(struct.pack(self.order + 'i', v) for v in values)
        return self

    def f(self, *values):
        self.data += b''.join(struct.pack(self.order + 'f', v) for v in values)
        return self

    def raw(self, data):
        self.data += data
        return self

    def header(self, version=1, compression=0, extension=4):
        self.i(231272, -160871, 251271, version)
        if version >= 2:
            self.i(extension, compression)
            self.data += b'\x7f' * (extension - 4)
            self.compressed = compression != 0
        return self

    def fields(self):
        return Vtf(self.order)

    def block(self, code, bid, fields=b'', payload=b'', section=None):
        if section is None:
            section = (struct.pack(self.order + 'i', -1) + payload) if self.compressed else payload
        return self.i(code, bid, 8 + len(fields), len(section)).raw(fields + section).i(-999)


def node_data(order, count, ids):
    d = Vtf(order)
    for n in range(count):
        if ids:
            d.i(100 + n)
        d.f(n, n * 0.5, -n)
    return d.data


def vtf_binary_cases(order, version, compression, prefix):
    def start():
        return Vtf(order).header(version, compression)

    v = start()
    nodes = v.fields().i(1, 4).data
    v.block(1001, 1, nodes, node_data(order, 4, True))
    v.block(1007, 2, v.fields().i(1).raw(b'part'.ljust(80, b'\0')).f(-1, -1, -1).i(0, 1, 1, 1, 255).data,
            v.fields().i(20, 9, 1, -1, -1).i(0, 1, 2, 3, 0, 1, 2, 3).data)
    v.block(1009, 3, v.fields().i(1, 1, 0, 0, 4).data, v.fields().f(1, 2, 3, 4).data)
    v.block(1018, 7, v.fields().i(5).data, b'settings')
    v.block(1400, 9, v.fields().i(1, 2).data, b'newer')
    yield prefix + 'nodes_elements_results', v.data
    if order == '>':
        return
    yield prefix + 'appended', v.data + start().block(1001, 2, nodes, node_data(order, 4, True)).data
    w = start()
    yield prefix + 'code_1501', w.i(1501, 1).data
    yield prefix + 'code_999', start().i(999, 1).data
    yield prefix + 'code_0', start().i(0, 0).data
    yield prefix + 'unknown_without_end_marker', start().i(1400, 5, 8, 4, 77, -998).data
    yield prefix + 'unknown_backward_header', start().i(1300, 1, -100, 0, -999).data
    yield prefix + 'dummy1', start().block(1002, 1, b'', b'').data
    yield prefix + 'node_count_beyond_section', start().block(1001, 1, Vtf(order).i(1, 100000000).data,
                                                              node_data(order, 2, True)).data
    yield prefix + 'header_size_2000', start().i(1001, 1, 2000, 0).data
    yield prefix + 'truncated', v.data[:len(v.data) // 2]
    yield from vtf_face_set_cases(start, order, prefix)
    yield from vtf_step_element_cases(start, order, prefix)
    yield from vtf_reader_model_cases(start, order, prefix)
    yield from vtf_model_block_cases(start, order, prefix)
    yield from vtf_property_block_cases(start, order, prefix)
    yield from vtf_frame_generator_cases(start, order, prefix)
    yield from vtf_transformation_block_cases(start, order, prefix)
    yield from vtf_view_block_cases(start, order, prefix)
    if compression:
        payload = node_data(order, 500, False)
        packed = bz2.compress(payload, 9)
        s = start()
        s.block(1001, 1, nodes, section=struct.pack(order + 'i', len(payload)) + packed)
        yield prefix + 'bzip2_section', s.data
        s = start()
        s.block(1001, 1, nodes, section=struct.pack(order + 'i', len(payload) - 1) + packed)
        yield prefix + 'bzip2_section_one_byte_more', s.data
        s = start()
        s.block(1001, 1, nodes, section=struct.pack(order + 'i', 2**31 - 1) + packed)
        yield prefix + 'stored_size_int_max', s.data
        s = start()
        s.block(1001, 1, nodes, section=struct.pack(order + 'i', 5000) + b'BZh9 not a stream')
        yield prefix + 'broken_bzip2_stream', s.data
        s = start()
        s.block(1001, 1, nodes, section=b'ab')
        yield prefix + 'section_without_size_field', s.data
        # Counts within the section limit whose records a few hundred bytes
        # that expand to little cannot hold.
        zeros = bytes(200)
        small = struct.pack(order + 'i', len(zeros)) + bz2.compress(zeros, 9)
        s = start()
        s.block(1007, 2, s.fields().i(1).raw(bytes(80)).f(-1, -1, -1).i(0, 50000000, 1, 1, 0).data, section=small)
        yield prefix + 'element_group_count_beyond_expanded_section', s.data
        s = start()
        s.block(1008, 3, s.fields().raw(bytes(80)).i(9000000, 1, 1).data, section=small)
        yield prefix + 'step_count_beyond_expanded_section', s.data


def face_set_fields(order, node_block, text, flag, polygons, references, full=True, part=3, mode=0):
    f = Vtf(order).i(node_block).raw(text.ljust(80, b'\0')).f(-1, -1, -1).i(flag, polygons, references)
    return f.i(part, mode).data if full else f.data


def vtf_face_set_cases(start, order, prefix):
    """Node, face-set and result blocks: sound ones and hostile headers."""
    nodes = Vtf(order).i(1, 4).data
    s = start()
    s.block(1001, 1, nodes, node_data(order, 4, True))
    s.block(1006, 2, face_set_fields(order, 1, b'skin', 1, 2, 7),
            Vtf(order).i(51, 100, 101, -102, 52, 100, 102, 103, -101).data)
    s.block(1009, 3, Vtf(order).i(3, 1, 0, 1, 2).data, Vtf(order).i(100).f(1, 2, 3).i(103).f(4, 5, 6).data)
    yield prefix + 'faces_results', s.data
    s = start()
    s.block(1001, 1, Vtf(order).i(0, 3).data, node_data(order, 3, False))
    s.block(1006, 2, face_set_fields(order, 1, b'short', 0, 1, 3, full=False), Vtf(order).i(1, 2, -3).data)
    yield prefix + 'face_set_short_header', s.data
    s = start()
    s.block(1001, 1, Vtf(order).i(0, 3).data, node_data(order, 3, False))
    s.block(1006, 2, face_set_fields(order, 1, b'', 0, 1, 3), Vtf(order).i(1, 2, 3).data)
    yield prefix + 'face_set_last_reference_missing', s.data
    s = start()
    s.block(1001, 1, Vtf(order).i(0, 3).data, node_data(order, 3, False))
    s.block(1006, 2, face_set_fields(order, 1, b'', 0, 1, 3), Vtf(order).i(1, 2, -9).data)
    yield prefix + 'face_set_reference_past_nodes', s.data
    yield prefix + 'face_set_counts_beyond_section', start().block(
        1006, 2, face_set_fields(order, 1, b'', 0, 1000000, 2**31 - 1), Vtf(order).i(1, -2).data).data
    yield prefix + 'node_count_minus_one', start().block(1001, 1, Vtf(order).i(0, -1).data, b'').data
    yield prefix + 'result_count_beyond_section', start().block(
        1009, 3, Vtf(order).i(3, 1, 0, 1, 2**31 - 1).data, Vtf(order).f(1, 2).data).data


def vtf_step_element_cases(start, order, prefix):
    """Element and step blocks: a sound model and hostile counts."""
    def name80(text):
        return text.ljust(80, b'\0')

    def f():
        return Vtf(order)

    s = start()
    s.block(1001, 1, f().i(0, 4).data, node_data(order, 4, False))
    s.block(1007, 2, f().i(1).raw(name80(b'body')).f(-1, -1, -1).i(1, 2, 1, 7, 0).data,
            f().i(20, 5, 1, -1, -1, 11, 1, 2, 3, 4, 20, 1, 1, 3, -1, 12, 1, 2).data)
    s.block(1009, 3, f().i(1, 2, 1, 0, 2).data, f().f(1, 2).data)
    s.block(1008, 4, f().raw(name80(b'geo')).i(2, 1, 1).data,
            f().i(1).raw(name80(b'one')).f(0.5).i(1, 0, 0, -1, 1, 4, 2).data +
            f().i(3).raw(name80(b'')).f(3.4028235e38).i(1, 0, 0, -1, -1, 4, 2).data)
    s.block(1010, 5, f().raw(name80(b'scalar')).i(1, 7, 2, 1).data, f().i(1).raw(name80(b'')).f(0).i(1, 1, 3).data)
    s.block(1011, 6, f().raw(name80(b'vector')).i(1, -1, -1, 0).data, f().i(2).raw(name80(b'')).f(0).i(1, 3).data)
    s.block(1032, 7, f().raw(name80(b'disp')).i(1, 4, 1).f(2.0).i(1).data, f().i(1).raw(name80(b'')).f(0).i(1, 1, 3).data)
    s.block(1027, 8, f().raw(name80(b'move')).i(1, -1, 1).data, f().i(1).raw(name80(b'')).f(0).i(1, 1, 9).data)
    s.block(1024, 9, f().i(5).raw(name80(b'points')).i(1).data, f().i(1).raw(name80(b'')).f(0).i(2, 10, 11).data)
    yield prefix + 'steps_elements', s.data
    s = start()
    s.block(1007, 2, f().i(1).raw(name80(b'old')).f(-1, -1, -1).i(0, 1).data, f().i(9, 1).i(*range(1, 9)).data)
    yield prefix + 'element_short_header', s.data
    yield prefix + 'element_group_nodes_beyond_2_31', start().block(
        1007, 2, f().i(1).raw(name80(b'')).f(-1, -1, -1).i(0, 1, 1, -1, 0).data, f().i(20, 9, 2**28, -1, -1).data).data
    yield prefix + 'element_group_count_minus_one', start().block(
        1007, 2, f().i(1).raw(name80(b'')).f(-1, -1, -1).i(0, -1).data, b'').data
    yield prefix + 'step_count_int_max', start().block(
        1010, 3, f().raw(name80(b'')).i(2**31 - 1, -1, -1, 1).data, f().i(1).raw(name80(b'')).f(0).i(0, 1).data).data
    yield prefix + 'step_id_count_beyond_section', start().block(
        1008, 3, f().raw(name80(b'')).i(1, 1, 1).data, f().i(1).raw(name80(b'')).f(0).i(2**28, 0, 0, -1, 1, 1).data).data
    # From another writer: a group of unknown elements without IDs beside a
    # quadrilateral, with element properties for all three elements, that
    # the engine opens and writes again.
    s = start()
    s.block(1001, 1, f().i(0, 4).data, node_data(order, 4, False))
    s.block(1007, 2, f().i(1).raw(name80(b'plate')).f(-1, -1, -1).i(0, 2, 1, 5, 0).data,
            f().i(20, 5, 1, -1, -1, 1, 2, 3, 4, 20, 999, 2, -1, -1).data)
    s.block(1035, 3, f().i(3, 2).raw(name80(b'')).data, f().i(11, 12, 13).data)
    s.block(1008, 1, f().raw(name80(b'geo')).i(1, 1, 1).data, f().i(1).raw(name80(b'one')).f(0).i(1, 0, 0, -1, 1, 1, 2).data)
    yield prefix + 'unknown_elements_without_ids', s.data


def vtf_reader_model_cases(start, order, prefix):
    """A whole model as the VTF reader opens it: geometry block 1 with a face
    set and an element block, results and a scalar step block."""
    def name80(text):
        return text.ljust(80, b'\0')

    def f():
        return Vtf(order)

    s = start()
    s.block(1001, 1, f().i(1, 4).data, node_data(order, 4, True))
    s.block(1006, 10, face_set_fields(order, 1, b'skin', 1, 1, 3, part=3, mode=1), f().i(51, 100, 101, -102).data)
    s.block(1007, 2, f().i(1).raw(name80(b'body')).f(-1, -1, -1).i(1, 2, 1, 7, 0).data,
            f().i(20, 5, 1, -1, -1, 11, 1, 2, 3, 4, 20, 1, 1, 3, -1, 12, 1, 2).data)
    s.block(1009, 3, f().i(1, 2, 1, 0, 2).data, f().f(1, 2).data)
    s.block(1008, 1, f().raw(name80(b'geo')).i(2, 1, 1).data,
            f().i(1).raw(name80(b'one')).f(0.5).i(1, 1, 0, -1, 1, 1, 2, 10).data +
            f().i(3).raw(name80(b'')).f(3.4028235e38).i(1, 0, 0, -1, -1, 4, 2).data)
    s.block(1010, 5, f().raw(name80(b'scalar')).i(1, 7, 2, 1).data, f().i(1).raw(name80(b'')).f(0).i(1, 1, 3).data)
    yield prefix + 'reader_model', s.data


def zeros_stream(size):
    """A bzip2 stream of `size` zero bytes, a few hundred bytes long."""
    packer = bz2.BZ2Compressor(9)
    chunk = bytes(1 << 24)
    stream = b''.join(packer.compress(chunk[:min(len(chunk), size - done)]) for done in range(0, size, len(chunk)))
    return stream + packer.flush()


def bzip2_section(order, payload):
    """A compressed data section of the payload: its size, then the bzip2 stream, made a piece at a time."""
    packer = bz2.BZ2Compressor(9)
    piece = 1 << 24
    stream = b''.join(packer.compress(payload[at:at + piece]) for at in range(0, len(payload), piece))
    return struct.pack(order + 'i', len(payload)) + stream + packer.flush()


def vtf_large_count_cases():
    """Small compressed files whose sections genuinely expand to what their counts say: a set block of as many empty
    item blocks as 1 GiB holds (89 million, each a 12-byte record naming element block 2), and a properties group of
    five million int records."""
    v = Vtf().header(2, 1)
    count = (1 << 30) // 12
    records = struct.pack('<iii', 12, 2, 0)
    payload = records * count
    fields = v.fields().i(1).raw(b'empty'.ljust(80, b'\0')).i(4, 1, count, -1, 0).data
    v.block(1033, 1, fields, section=bzip2_section('<', payload))
    yield 'compressed_set_of_89_million_empty_item_blocks', v.data
    v = Vtf().header(2, 1)
    count = 5 * 10**6
    payload = v.fields().i(1, 1, 2, 3, 4).data + v.fields().i(16, 4, 7, 1, 42).data * count
    v.block(1030, 1, v.fields().i(110, count, 20).data, section=bzip2_section('<', payload))
    yield 'compressed_properties_group_of_5_million_records', v.data


def vtf_section_bomb_cases():
    """Blocks of a few hundred bytes whose compressed sections say, and do,
    expand to 1 GiB of zeros: a node block of one node, an element block of
    1000 groups, whose records take more bytes than the section stores, so
    that its first pass looks into the section, and one block of each other
    kind whose header fixes what its section needs."""
    size = 1 << 30
    section = struct.pack('<i', size) + zeros_stream(size)
    v = Vtf().header(2, 1)
    yield 'compressed_node_section_of_1_gib', v.block(1001, 1, v.fields().i(0, 1).data, section=section).data
    v = Vtf().header(2, 1)
    fields = v.fields().i(1).raw(b''.ljust(80, b'\0')).f(-1, -1, -1).i(0, 1000, 1, -1, 0).data
    yield 'compressed_element_section_of_1_gib', v.block(1007, 2, fields, section=section).data
    # Blocks whose headers fix what their sections need, each of one record:
    # a texture of 1 x 1 pixels, one state, one viewpoint step, a 2D plot
    # table of one variable and one row, one property ID, one direction.
    name = b''.ljust(80, b'\0')
    headers = (('texture', 1020, Vtf().raw(name).i(1, 1, 0).data),
               ('state_info', 1031, Vtf().i(1).data),
               ('viewpoint', 1014, Vtf().raw(name).i(1).data),
               ('2d_plot_data', 1034, Vtf().raw(name).i(1, 1).data),
               ('element_properties', 1035, Vtf().i(1, 2).raw(name).data),
               ('directions', 1029, Vtf().i(1).data))
    for kind, code, fields in headers:
        v = Vtf().header(2, 1)
        yield 'compressed_%s_section_of_1_gib' % kind, v.block(code, 1, fields, section=section).data


def vtf_model_block_cases(start, order, prefix):
    """Set, state-info, cross-section and 2D plot blocks: sound and hostile."""
    v = Vtf(order)
    s = start()
    s.block(1033, 1, v.fields().i(5).raw(b'set'.ljust(80, b'\0')).i(4, 0, 2, -1, 3).data,
            v.fields().i(12, 1, 2, 1, 2, 12, 2, 1, 3).data)
    s.block(1031, 2, v.fields().i(2).data,
            v.fields().i(112, 0, 1, 1).raw(b'one'.ljust(80, b'\0')).f(0.5).i(0, 0, -1)
            .i(100, 0, -1, 2).raw(b''.ljust(80, b'\0')).f(1.5).data)
    s.block(1028, 3, v.fields().i(2).data,
            v.fields().i(20, 1, 2, 1, 1).f(1, 2, 0, 1, 0, 0, 0, 0, 0, 0, 0.5, 0.5).i(12, 12, 0).data)
    s.block(1016, 4, v.fields().raw(b'plot'.ljust(80, b'\0') * 3).f(0, 0, 0, 0, 0, 0).i(1).data,
            v.fields().raw(b's'.ljust(80, b'\0')).f(1, 0, 0).i(2).f(0, 1, 1, 2).data)
    s.block(1034, 5, v.fields().raw(b'table'.ljust(80, b'\0')).i(2, 2).data,
            v.fields().raw(b't'.ljust(80, b'\0') + b'u'.ljust(80, b'\0')).i(1, 0).f(0, 1, 1, 2).data)
    yield prefix + 'sets_states_sections_plots', s.data
    yield prefix + 'set_item_count_beyond_section', start().block(
        1033, 1, v.fields().i(5).raw(b''.ljust(80, b'\0')).i(4, 0, 1, -1, 0).data, v.fields().i(12, 1, 2**31 - 1).data).data
    yield prefix + 'state_count_beyond_section', start().block(1031, 2, v.fields().i(10**8).data, b'').data
    yield prefix + 'section_parameters_beyond_section', start().block(
        1028, 3, v.fields().i(1).data, v.fields().i(12, 1, 10**9).data).data
    yield prefix + 'plot_points_beyond_section', start().block(
        1016, 4, v.fields().raw(b''.ljust(240, b'\0')).f(0, 0, 0, 0, 0, 0).i(1).data,
        v.fields().raw(b''.ljust(80, b'\0')).f(1, 0, 0).i(10**9).data).data
    yield prefix + 'plot_rows_beyond_section', start().block(
        1034, 5, v.fields().raw(b''.ljust(80, b'\0')).i(1, 2**30).data, v.fields().raw(b''.ljust(80, b'\0')).i(0).data).data


def vtf_property_block_cases(start, order, prefix):
    """Properties, element-properties, directions, texture, user and string blocks: sound and hostile."""
    v = Vtf(order)

    def properties(records, count, class_type=110, context=(1, 2, 3, 4)):
        fields = v.fields().i(class_type, count, 4 + 4 * len(context)).data
        return fields, v.fields().i(1, *context).data + records

    sound = (v.fields().i(16, 4, 7, 1, 42).data + v.fields().i(16, 5, 8, 9).raw(b'abcde').data +
             v.fields().i(16, 8, 9, 4).f(1, 2).data + v.fields().i(16, 6, 10, 6).raw(b'steel\0').data +
             v.fields().i(20, 24, 11, 11, 0, 4, 3, 1, 2, 5, 6).data)
    s = start()
    s.block(1036, 1, *properties(sound, 5))
    s.block(1030, 2, v.fields().i(106, 0, 0).data, b'')
    s.block(1035, 3, v.fields().i(3, 4).raw(b'plates'.ljust(80, b'\0')).data, v.fields().i(1, 2, 3).data)
    s.block(1029, 4, v.fields().i(2).data, v.fields().f(1, 0, 0, 0, 1, 0).data)
    s.block(1020, 5, v.fields().raw(b'snap'.ljust(80, b'\0')).i(2, 1, 1).data, bytes(range(6)))
    s.block(1021, 6, v.fields().i(99).data, b'opaque')
    s.block(1022, 7, b'', b'information text')
    yield prefix + 'properties_directions_textures_strings', s.data
    yield prefix + 'property_value_size_minus_one', start().block(
        1030, 1, *properties(v.fields().i(16, -1, 7, 6).raw(b'abcd').data, 1)).data
    yield prefix + 'property_value_size_beyond_section', start().block(
        1030, 1, *properties(v.fields().i(16, 1000, 7, 6).raw(b'abcd').data, 1)).data
    yield prefix + 'element_property_count_int_max', start().block(
        1035, 1, v.fields().i(INT_MAX, 2).raw(b''.ljust(80, b'\0')).data, v.fields().i(1, 2).data).data
    yield prefix + 'direction_count_beyond_section', start().block(
        1029, 1, v.fields().i(10**8).data, v.fields().f(1, 0, 0).data).data
    yield prefix + 'texture_65536_squared', start().block(
        1020, 1, v.fields().raw(b''.ljust(80, b'\0')).i(65536, 65536, 0).data, b'abc').data
    # Three bytes a pixel of these sides overflow 64 bits.
    yield prefix + 'texture_byte_count_beyond_64_bits', start().block(
        1020, 1, v.fields().raw(b''.ljust(80, b'\0')).i(1769234797, 1948282479, 0).data, b'abc').data


def vtf_frame_generator_cases(start, order, prefix):
    """A model of three states with the frame-generator settings of an animation: a state list (one record per
    state under the same ID) and 10^9 interstate frames asked for the states an opened file shows."""
    v = Vtf(order)

    def model():
        s = start()
        s.block(1001, 1, v.fields().i(0, 4).data, node_data(order, 4, False))
        s.block(1007, 2, v.fields().i(1).raw(b'part'.ljust(80, b'\0')).f(-1, -1, -1).i(0, 1, 1, 1, 0).data,
                v.fields().i(20, 9, 1, -1, -1).i(1, 2, 3, 4, 1, 2, 3, 4).data)
        steps = v.fields()
        for n in (1, 2, 3):
            steps.i(n).raw(b''.ljust(80, b'\0')).f(0.5 * n).i(1, 0, 0, -1, n, 1).i(2)
        s.block(1008, 1, v.fields().raw(b'three states'.ljust(80, b'\0')).i(3, 1, 1).data, steps.data)
        return s

    def settings(s, records):
        data = v.fields().i(1, 11).data + b''.join(v.fields().i(16, 4, pid, 1, value).data for pid, value in records)
        return s.block(1030, 1, v.fields().i(114, len(records), 8).data, data)

    def settings_section(s, count, data):
        return s.block(1030, 1, v.fields().i(114, count, 8).data, section=bzip2_section(order, data))

    yield prefix + 'frame_generator_state_list', settings(model(), [(12002, 1), (12002, 2), (12002, 3),
                                                                    (12016, 2)]).data
    yield prefix + 'frame_generator_interstate_frames_10_9', settings(model(), [(12016, 10**9)]).data
    if prefix == 'compressed_':
        # The three states' IDs repeated 10^6 times: a list of three million
        # entries, each of which would make a frame.
        records = v.fields().i(16, 4, 12002, 1, 1).data + v.fields().i(16, 4, 12002, 1, 2).data + \
            v.fields().i(16, 4, 12002, 1, 3).data
        yield prefix + 'frame_generator_state_list_of_3_million_entries', settings_section(
            model(), 3 * 10**6, v.fields().i(1, 11).data + records * 10**6).data


def vtf_transformation_block_cases(start, order, prefix):
    """Visibility, transformations, position-result and transformation-result blocks: sound and hostile."""
    v = Vtf(order)
    name = b'moves'.ljust(80, b'\0')
    s = start()
    s.block(1012, 1, v.fields().raw(name).i(0, 2).data,
            v.fields().i(1).raw(b'a'.ljust(80, b'\0')).f(0).i(2, 7, 8).i(3).raw(b''.ljust(80, b'\0')).f(1).i(0).data)
    s.block(1013, 2, v.fields().raw(name).i(0, 1).data,
            v.fields().i(1).raw(b''.ljust(80, b'\0')).f(0).i(1, 1).f(*range(12)).f(*range(12, 24)).data)
    s.block(1023, 3, v.fields().i(3, 1, 5, 1, 1, 0, 2, 255, 0, 0).f(2).data,
            v.fields().i(9).f(0, 0, 0, 1, 0, 0).i(101).i(10).f(1, 1, 1, 0, 1, 0).i(5).data)
    s.block(1026, 4, v.fields().i(-1, 5).data, v.fields().f(*range(12)).data)
    yield prefix + 'visibility_transformations_positions', s.data
    yield prefix + 'visibility_step_count_beyond_section', start().block(
        1012, 1, v.fields().raw(name).i(1, 10**8).data, v.fields().i(1).data).data
    yield prefix + 'transformations_matrix_count_beyond_section', start().block(
        1013, 1, v.fields().raw(name).i(1, 1).data,
        v.fields().i(1).raw(b''.ljust(80, b'\0')).f(0).i(2**30, 1).data).data
    yield prefix + 'position_count_beyond_section', start().block(
        1023, 1, v.fields().i(1, 1, 5, 0, 1, 1, 10**9, 255, 255, 255).f(1).data, v.fields().f(0, 0, 0, 1).data).data
    yield prefix + 'transformation_result_short_data', start().block(1026, 1, v.fields().i(-1, 5).data,
                                                                     v.fields().f(1, 2, 3).data).data


def vtf_view_block_cases(start, order, prefix):
    """Viewpoints in the binary layout; colour, material, description and command blocks, whose lines are text
    whatever the form, last in the file."""
    v = Vtf(order)
    steps = v.fields()
    for n in (1, 2):
        steps.i(n).raw(b'view'.ljust(80, b'\0')).f(0.5 * n).f(*range(9 * n, 9 * n + 9))
    s = start()
    s.block(1014, 1, v.fields().raw(b'views'.ljust(80, b'\0')).i(2).data, steps.data)
    s.i(1003, 2).raw(b'%WITH_ID\n7 255 128 0\n%FLOAT_COLORS\n8 1.7 0.5 -1\n')
    yield prefix + 'viewpoints_colors', s.data
    s = start()
    s.block(1014, 1, v.fields().raw(b'v'.ljust(80, b'\0')).i(1).data, steps.data[:124])
    s.i(1015, 3).raw(b'%STARTUP\n%STEP 5\nzoom all\n%STEP 6\n%STEPTIME 2\nview iso\n')
    yield prefix + 'viewpoint_commands', s.data
    yield prefix + 'viewpoint_count_int_max', start().block(
        1014, 1, v.fields().raw(b'v'.ljust(80, b'\0')).i(2**31 - 1).data, b'\0' * 100).data
    yield prefix + 'viewpoint_count_beyond_section', start().block(
        1014, 1, v.fields().raw(b'v'.ljust(80, b'\0')).i(40).data, steps.data).data
    yield prefix + 'material', start().i(1004, 1).raw(b'%ALPHA 0.5\n%DIFFUSE 1 0 0\n').data
    yield prefix + 'description_text', start().i(1005, 1).raw(b'%BEGIN\nfirst\n# lost\nsecond\n%END\n').data


def vtf_state_name_cases():
    """A text export of two states, the last named with byte 255 (Latin-1): as the writer once put the name into the
    first kilobyte, which then reads as binary, and as it writes it now, past that kilobyte after a comment line."""
    model = ('*VTF-1.00\n\n*NODES 1\n0 0 0\n1 0.5 0\n2 1 0\n3 1.5 0\n\n'
             '*ELEMENTS 1\n%NODES #1\n%WITH_ID\n%MAP_NODE_INDICES\n%PART_ID 1\n%TETRAHEDRONS\n100 1 2 3 4 \n\n'
             '*DARIREGEOMETRY 1\n%STEP 1\n%STEPNAME "First step"\n%STEPTIME 0.5\n%GEOMETRY_ID 1\n%ELEMENTS\n1\n\n'
             '*DARIRESTATEINFO 1\n%STATE_ID 1\n%STEP 1\n%STATE_NAME "First step"\n%REF_VALUE 0.5\n%REF_TIME\n'
             '%STATE_ID 2\n%STEP 2\n')
    last = '%STATE_NAME "Last step \xff"\n%REF_VALUE 1\n%REF_TIME\n'
    yield 'ascii_state_name_byte_255_in_first_kilobyte', (model + last).encode('latin-1')
    comment = '# The first kilobyte of a text VTF file holds no byte that makes it look binary.'
    comment = comment.ljust(1024 - len(model) - 1, '-') + '\n'
    yield 'ascii_state_name_byte_255_past_first_kilobyte', (model + comment + last).encode('latin-1')


def vtf_name_text_cases():
    """Text exports of names a user may type: a part named "line one\\nline two", a state named with a line feed and
    quotes, as the writer once wrote them (the line feed ends the line inside the name), and as it writes them now
    (a blank in its place)."""
    def model(part, state):
        return ('*VTF-1.00\n\n*NODES 1\n0 0 0\n1 0.5 0\n2 1 0\n3 1.5 0\n\n'
                '*ELEMENTS 1\n%NODES #1\n%NAME "' + part + '"\n%WITH_ID\n%MAP_NODE_INDICES\n%PART_ID 1\n'
                '%TETRAHEDRONS\n100 1 2 3 4 \n\n'
                '*DARIREGEOMETRY 1\n%STEP 1\n%STEPNAME "' + state + '"\n%GEOMETRY_ID 1\n%ELEMENTS\n1\n'
                '%STEP 2\n%STEPNAME "two"\n%GEOMETRY_ID 1\n%ELEMENTS\n1\n\n'
                '*DARIRESTATEINFO 1\n%STATE_ID 1\n%STEP 1\n%STATE_NAME "' + state + '"\n%REF_VALUE 0.5\n%REF_TIME\n'
                '%STATE_ID 2\n%STEP 2\n%STATE_NAME "two"\n%REF_VALUE 1\n%REF_TIME\n\n').encode()
    yield 'ascii_part_name_with_line_feed_as_once_written', model('line one\nline two', 'a "quoted"\nstate')
    yield 'ascii_part_name_with_line_feed', model('line one line two', 'a "quoted" state')


def vtf_model_text_cases():
    yield 'ascii_sets_states_sections_plots', (
        '*VTF-1.00\n*SET 1\n%NAME "welds"\n%MAP_ITEM_INDICES\n%BLOCK #2\n1\n2\n5\n%BLOCK #3\n'
        '*DARIRESTATEINFO 2\n%STATE_ID 1\n%STATE_NAME "first"\n%REF_VALUE 0.5\n%STATE_ID -1\n%STEP 5\n'
        '*CROSSECTIONS 3\n%TYPE NONE\n%ECCENTRICITIES\n1 2 3\n%TYPE pipe\n1 2\n%CENTER_YZ\n0.5 0.5\n'
        '*2DPLOTSERIES 4\n%NAME "force"\n0 1\n1 2\n%SERIES 2\n%SERIES\n2 3\n'
        '*2DPLOTDATA 5\n%SEPARATOR ,\n%VARIABLE_NAMES\n"a,b",c\n%VARIABLE_TYPES\ntime,none\n%DATA\n1,2\n3\n4\n').encode()
    yield 'ascii_element_properties_directions_strings', (
        '*VTF-1.00\n*NODES 1\n0 0 0\n1 0 0\n*ELEMENTS 2\n%NODES #1\n%BEAMS\n1 2\n1 2\n'
        '*ELEMENTPROPERTIES 3\n%NAME "beams"\n%ELEMENTS #2\n12 abc\nx 5\n7\n'
        '*DIRECTIONS 4\n1 0 0\n%UP\n0 1\n*USER 5\nanything\n'
        '*INTERNALSTRING 6\nfirst line\nsecond line\n').encode()
    yield 'ascii_properties', b'*VTF-1.00\n*PROPERTIES 1\n1 2 3\n'
    yield 'ascii_reader_model', (
        '*VTF-1.00\n*NODES 1\n%WITH_ID\n100 0 0 0\n101 1 0 0\n102 0 1 0\n103 0 0 1\n'
        '*INDEXEDFACESET 10\n%NODES #1\n%PART_ID 3\n%MAP_NODE_IDS\n100 101 -102\n'
        '*ELEMENTS 2\n%NODES #1\n%NAME "body"\n%COLORS 0 0.5 1\n%MAP_NODE_IDS\n%TETRAHEDRONS\n100 101 102 103\n'
        '%BEAMS\n%CROSSECTIONS #5\n%DIRECTIONS #6\n100 101\n101 102\n'
        '*CROSSECTIONS 5\n%TYPE L\n1 2 3 4 2.9\n*DIRECTIONS 6\n0 0 1\n0 1 0\n'
        '*ELEMENTPROPERTIES 7\n%ELEMENTS #2\n1\n2\n3\n'
        '*RESULTS 3\n%DIMENSION 1\n%PER_NODE #1\n1\n2\n3\n4\n'
        '*DARIREGEOMETRY 1\n%STEP 1\n%INDEXEDFACESET\n10\n%ELEMENTS\n2\n%STEP 3\n%ELEMENTS\n2\n'
        '*DARIRESCALAR 8\n%NAME "T"\n%RESULT_ID #4\n%SECTION_ID #1\n%STEP 1\n3\n%STEP 2\n3\n%STEP 4\n3\n'
        '*DARIRESTATEINFO 9\n%STATE_ID 1\n%STEP 1\n%STATE_NAME "TIME 0"\n%STATE_ID 2\n%STEP 4\n'
        '*INTERNALSTRING 11\n%CUTPLANE 3 1\n').encode()
    yield 'ascii_textures', b'*VTF-1.00\n*TEXTURES 1\n'
    yield 'ascii_state_step_before_id', b'*VTF-1.00\n*DARIRESTATEINFO 2\n%STEP 1\n%STATE_ID 1\n'
    yield 'ascii_visibility_transformations_positions', (
        '*VTF-1.00\n*DARIREVISIBILITY 1\n%NAME "v"\n%DEFAULTINVISIBLE\n4 5\n%STEP 2\n%STEPNAME "b"\n6\n'
        '*TRANSFORMATIONS 2\n%WITH_ID\n%STEP 1\n%INDEXEDFACESET\n3\n1 0 0\n0 1 0\n0 0 1\n4 5 6\n'
        '*POSITIONRESULTS 3\n%DIMENSION 3\n%MAPTO_ELEMENTS #7\n%MAP_ID\n%VECTORCOLOR 1 2\n'
        '1 0 0 0 1 0 0 SYMMERRIC_ARROW\n2 0 0 0 1 0 0 3\n3 0 0\n'
        '*TRANSFORMATIONRESULT 4\n%ELEMENT_BLOCK_ID #7\n1 0 0\n0 1 0\n0 0 1\n'
        '*TRANSFORMATIONRESULT 5\n%IFS_BLOCK_ID #3\n1 0 0\n0 1 0\n0 0 1\n9 9 9\n').encode()
    yield 'ascii_transformations_data_before_step', (
        '*VTF-1.00\n*TRANSFORMATIONS 1\n1 0 0\n0 1 0\n0 0 1\n4 5 6\n%STEP 1\n1 0 0\n0 1 0\n0 0 1\n4 5 6\n'
        '%STEP 2\n1 0 0\n0 1 0\n0 0 1\n4 5 6\n').encode()
    yield 'ascii_colors_materials_description_views_commands', (
        '*VTF-1.00\n*COLORS 1\n%WITH_ID\n1 255 128 0\n2 0 0 255\n*MATERIALS 2\n%ALPHA 0.5\n%SHININESS 20\n'
        '*DESCRIPTION 3\n%BEGIN\nthe model\n# lost\n  of a plate\n%END\n'
        '*VIEWPOINTS 4\n%STEP 1\n%STEPNAME "front"\n%STEPTIME 0.5\n1 2 3\n4 5 6\n7 8 9\n%STEP 2\n1 0 0\n0 1 0\n0 0 1\n'
        '*DARIRECOMMANDS 5\n%NAME "cmds"\n%STARTUP\nzoom all\n%STEP 2\n%STEPNAME "two"\nview iso\n').encode()
    yield 'ascii_viewpoints_data_before_step', (
        '*VTF-1.00\n*VIEWPOINTS 1\n9 9 9\n9 9 9\n9 9 9\n%STEP 1\n1 2 3\n4 5 6\n7 8 9\n'
        '*VIEWPOINTS 2\n1 2 3\n4 5 6\n7 8 9\n').encode()
    yield 'ascii_commands_without_step', b'*VTF-1.00\n*DARIRECOMMANDS 1\nzoom all\nview iso\n%STEP 3\n%STEP 4\nx\n'
    yield 'ascii_description_without_end', b'*VTF-1.00\n*DESCRIPTION 1\n%BEGIN\ntext\n*NODES 2\n1 2 3\n'
    yield 'ascii_colors_wrong_count', b'*VTF-1.00\n*COLORS 1\n1 2\n%FLOAT_COLORS\n0.1 0.2 0.3 0.4\n'
    yield 'ascii_plot_data_half_row', b'*VTF-1.00\n*2DPLOTDATA 5\n%VARIABLE_NAMES\na b\n%DATA\n1 2 3\n'
    # Blocks whose header lines run to the end of the file: loading them
    # finds no line after the header.
    yield 'ascii_position_results_header_to_end', b'*VTF-1.00\n*POSITIONRESULTS 1\n%DIMENSION 3\n%MAPTO_ELEMENTS #7\n'
    yield 'ascii_transformation_result_header_to_end', b'*VTF-1.00\n*TRANSFORMATIONRESULT 1\n%ELEMENT_BLOCK_ID #7\n'
    # A precomputed cut plane whose grid has a flag beyond the integers.
    yield 'ascii_cut_plane_grid_flag_3_4e38', (
        '*VTF-1.00\n*NODES 1\n0 0 0\n1 0 0\n0 1 0\n*INDEXEDFACESET 1\n%NODES #1\n1 2 -3\n*NODES 2\n0 0 0\n1 0 0\n'
        '*RESULTS 3\n%DIMENSION 1\n%PER_NODE #2\n3.4e38\n1\n*DARIREGEOMETRY 1\n%STEP 1\n%INDEXEDFACESET\n1\n'
        '*INTERNALSTRING 4\n%CUTPLANE 1 1\n1 1 1,-1,-1,-1 GRID: 2,2,1,3,-1,-1\n').encode()
    # A precomputed particle trace of three positions with two times.
    yield 'ascii_particle_trace_times_of_another_count', (
        '*VTF-1.00\n*NODES 1\n0 0 0\n1 0 0\n0 1 0\n*INDEXEDFACESET 2\n%NODES #1\n1 2 -3\n'
        '*RESULTS 3\n%DIMENSION 3\n%PER_NODE #1\n0 0 0\n1 0 0\n2 0 0\n*RESULTS 4\n%DIMENSION 1\n%PER_NODE #1\n5\n6\n'
        '*DARIREGEOMETRY 1\n%STEP 1\n%INDEXEDFACESET\n2\n'
        '*INTERNALSTRING 5\n%PARTICLETRACE 1 1\n1 3,4,-1,-1\n').encode()


def vtf_cases():
    for order, version, compression, prefix in (('<', 1, 0, 'binary_'), ('<', 2, 1, 'compressed_'),
                                                ('>', 2, 1, 'swapped_compressed_'), ('>', 1, 0, 'swapped_')):
        yield from vtf_binary_cases(order, version, compression, prefix)
    yield 'binary_extension_12', Vtf().header(2, 0, 12).block(1001, 4, Vtf().i(0, 1).data, Vtf().f(1, 2, 3).data).data
    yield 'binary_extension_2000', Vtf().header(2, 0, 2000).data
    yield 'binary_bad_magic', Vtf().i(231272, -160870, 251271, 1).data
    yield 'binary_version_3', Vtf().header(3).data
    # A group of 2^30 elements of an unknown type without IDs, which take no
    # bytes of the data section.
    fields = Vtf().i(1).raw(bytes(80)).f(-1, -1, -1).i(0, 1, 1, -1, 0).data
    yield 'binary_element_group_of_no_bytes_count_2_30', Vtf().header().block(
        1007, 2, fields, Vtf().i(20, 999, 2**30, -1, -1).data).data
    yield from vtf_model_text_cases()
    yield from vtf_section_bomb_cases()
    yield from vtf_large_count_cases()
    yield from vtf_name_text_cases()
    yield from vtf_state_name_cases()
    text = {
        'ascii_nodes_elements_results': '*VTF-1.00\n# comment\n\n*NODES 1\n%WITH_ID\n1 0 0 0\n2 1 0 0\n3 1 1 0\n'
                                        '*ELEMENTS 2\n%NODES #1\n%TRIANGLES\n1 2 3\n'
                                        '*RESULTS 3\n%DIMENSION 1\n%PER_NODE #1\n1\n2\n3\n'
                                        '*DARIREVISIBILITY 4\n%STEP 1\n1-3, 7\n',
        'ascii_faces_results': '*VTF-1.00\n*NODES 1\n%WITH_ID\n10 0 0 0\n20 1 0 0\n30 1 1 0\n'
                               '*INDEXEDFACESET 2\n%NODES #1\n%NAME "skin"\n%COLORS 1 0 0\n%PART_ID 4\n'
                               '%WITH_ID\n%MAP_NODE_IDS\n7 10 20 -30\n'
                               '*RESULTS 3\n%WITH_ID\n%DIMENSION 3\n%PER_NODE #1\n10 1 2 3\n30 4 5 6\n',
        'ascii_face_set_without_data': '*VTF-1.00\n*NODES 1\n1 2 3\n*INDEXEDFACESET 2\n%NODES #1\n',
        'ascii_face_set_reference_past_nodes': '*VTF-1.00\n*NODES 1\n1 2 3\n*INDEXEDFACESET 2\n%NODES #1\n'
                                               '1 2 -3\n',
        'ascii_results_polygon_node': '*VTF-1.00\n*RESULTS 3\n%PER_POLYGON_NODE #1\n1\n',
        'ascii_crlf': '*VTF-1.00\r\n*NODES 1\r\n0 0 0\r\n1 0 0\r\n',
        'ascii_unknown_block': '*VTF-1.00\n*FOO 3\n1 2\n%X\n*NODES 1\n1 2 3\n',
        'ascii_duplicate_nodes': '*VTF-1.00\n*NODES 1\n1 2 3\n*NODES 1\n4 5 6\n',
        'ascii_settings_items': '*VTF-1.00\n*SETTINGS 7\nA=1\n*ITEMS 5\n*PARTATTRIBUTES 4\n*SETTINGS 8\n',
        'ascii_steps_elements': '*VTF-1.00\n*NODES 1\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n'
                                '*ELEMENTS 2\n%NODES #1\n%NAME "body"\n%PART_ID 3\n%MAP_NODE_INDICES\n'
                                '%TETRAHEDRONS\n1 2 3 4\n%BEAMS\n%CROSSECTIONS #5\n1 2\n'
                                '*RESULTS 3\n%DIMENSION 1\n%PER_ELEMENT #2\n1\n2\n'
                                '*DARIREGEOMETRY 4\n%STEP 1\n%ELEMENTS\n2\n%STEP 3\n%GEOMETRY_ID 3\n2\n'
                                '*DARIRESCALAR 5\n%RESULT_ID #7\n%STEP 2\n3\n%STEP 1\n3\n%STEP 2\n3\n'
                                '*DARIREVECTOR 6\n%OFFSET 1 2 3\n%XVALUES\n3\n'
                                '*DARIREDISPLACEMENT 7\n%RELATIVE\n%STEP 1\n3\n'
                                '*DARIRETRANSFORMATION 8\n%RESULT_ID #2\n9\n'
                                '*DARIREPOSITIONRESULT 9\n%STEP 1\n10, 11\n%STEP 4\n12-14\n',
        'ascii_unknown_elements': '*VTF-1.00\n*ELEMENTS 2\n%NODES #1\n%UNKNOWN\n7\n8\n%POINTS\n3\n',
        'ascii_unknown_elements_without_ids': '*VTF-1.00\n*NODES 1\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n'
                                              '*ELEMENTS 2\n%NODES #1\n%NAME "plate"\n%PART_ID 5\n%QUADS\n1 2 3 4\n'
                                              '%UNKNOWN\n7\n8\n*ELEMENTPROPERTIES 3\n%ELEMENTS #2\n11\n12\n13\n'
                                              '*DARIREGEOMETRY 1\n%STEP 1\n%ELEMENTS\n2\n',
        'ascii_part_colors_outside_range': '*VTF-1.00\n*NODES 1\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n'
                                           '*ELEMENTS 2\n%NODES #1\n%PART_ID 5\n%COLORS -0.5 1.5 0.5\n%QUADS\n1 2 3 4\n'
                                           '*DARIREGEOMETRY 1\n%STEP 1\n%ELEMENTS\n2\n',
        'ascii_element_without_nodes': '*VTF-1.00\n*ELEMENTS 2\n%QUADS\n1 2 3 4\n',
        'ascii_geometry_step_twice': '*VTF-1.00\n*DARIREGEOMETRY 1\n1\n%STEP 1\n2\n',
        'ascii_displacement_scale_factor': '*VTF-1.00\n*DARIREDISPLACEMENT 1\n%SCALE_FACTOR 2\n1\n',
        'ascii_two_geometries': '*VTF-1.00\n*DARIREGEOMETRY 1\n%STEP 1\n*DARIREGEOMETRY 2\n%STEP 1\n',
        'ascii_appended': '*VTF-1.00\n*NODES 1\n1 2 3\n*VTF-1.00\n\n*NODES 2\n4 5 6\n',
        'ascii_comment_before_header': '# by hand\n*VTF-1.00\n*NODES 1\n1 2 3\n',
        'ascii_version_2': '*VTF-2.00\n*NODES 1\n',
        'ascii_version_3': '*VTF-3.00\n*NODES 1\n',
        'ascii_version_trailing_word': '*VTF-1.00 x\n*NODES 1\n',
        'ascii_lower_case': '*vtf-1.00\n*NODES 1\n',
        'ascii_leading_blank': ' *VTF-1.00\n*NODES 1\n',
        'ascii_only_comments': '*VTF-1.00\n# one\n! two\n; three\n',
        'ascii_data_line_first': '*VTF-1.00\n12 3 4\n',
        'ascii_dummy1': '*VTF-1.00\n*DUMMY1 1\n',
        'ascii_unknown_keyword': '*VTF-1.00\n*UNKNOWN 1\n*NODES 1\n',
        'ascii_long_line': '*VTF-1.00\n*NODES 1\n' + '7 ' * 4500 + '\n',
        'ascii_nul_bytes': '*VTF-1.00\n*NODES 1\n1 2\x003\n',
        'ascii_utf16_mark': '\xff\xfe*\x00V\x00T\x00F\x00',
        'empty': '',
    }
    for name, content in text.items():
        yield name, content.encode('latin-1')


def main():
    vtf_folder = os.path.join(HERE, 'corpus', 'vtf_file')
    os.makedirs(vtf_folder, exist_ok=True)
    for name, content in vtf_cases():
        with open(os.path.join(vtf_folder, name), 'wb') as f:
            f.write(content)
    for road in ('geometry_road', 'database_road'):
        folder = os.path.join(HERE, 'corpus', road)
        os.makedirs(folder, exist_ok=True)
    for name, geometry, points in cases():
        for matrix in (None, SHIFT):
            suffix = '_moved' if matrix else ''
            parameters = road_parameters(len(geometry.coords), points, matrix)
            with open(os.path.join(HERE, 'corpus', 'geometry_road', name + suffix), 'wb') as f:
                f.write(geometry.encode() + parameters)
            if matrix:
                continue
            # One part of ID 1; per-element-node scalars and per-node vectors.
            part = I(1) + geometry.encode() + B(3) + B(40) + b''.join(F(float(i)) for i in range(40))
            part += B(3) + b''.join(F(1.0) for _ in range(9))
            with open(os.path.join(HERE, 'corpus', 'database_road', name), 'wb') as f:
                f.write(B(0) + part + parameters)


if __name__ == '__main__':
    main()
