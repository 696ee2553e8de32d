#!/usr/bin/env python3
"""Writes the kept corpus of the fuzz targets (tests/fuzz/corpus).

Each case is a geometry as a broken or hostile file could deliver it, in the
byte form that FuzzInput.h reads. The corpus is replayed by test_engine_data,
so the cases stay fixed; new findings of a fuzzer run are added as files of
their own (the name says what they hold).

Run from anywhere: python3 tests/fuzz/make_corpus.py
"""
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


def main():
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
