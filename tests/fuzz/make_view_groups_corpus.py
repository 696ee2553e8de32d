#!/usr/bin/env python3
"""Writes the kept corpus of the view-groups road (corpus/view_groups).

Each case is a list of view property groups in the byte form that
ViewGroupsRoad.cpp decodes (values as FuzzInput.h reads them; every property
is given by its ID and type, so the cases do not depend on the order of the
engine's property table), followed by the x and y values of the fake
reader's 2D-plot block and its number of blocks. The corpus is replayed by
test_engine_view, so the cases stay fixed; findings of a fuzzer run are added
as files of their own.

Run from anywhere: python3 tests/fuzz/make_view_groups_corpus.py
"""
import os
import struct

from make_corpus import F as _F, I

NAMED = {'nan': float('nan'), 'inf': float('inf'), '-inf': float('-inf'), 'max': 3.4028234663852886e38,
         'sub': 1e-40}


def F(v):
    return _F(NAMED.get(v, v) if isinstance(v, str) else float(v))

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, 'corpus', 'view_groups')

# Index of each class in the road's class table, and its user-ID count.
CLASSES = {101: (0, 1), 102: (1, 1), 103: (2, 1), 104: (3, 2), 105: (4, 1), 122: (5, 2),
           125: (6, 2), 126: (7, 3), 127: (8, 1), 128: (9, 1), 600: (10, 0)}
INT, FLOAT, BOOL, VECTOR, STRING, COLOR = 1, 2, 3, 4, 6, 7


def value(kind, v):
    if kind == INT:
        return I(v)
    if kind == FLOAT:
        return F(v)
    if kind == BOOL:
        return bytes([1 if v else 0])
    if kind == VECTOR:
        return F(v[0]) + F(v[1]) + F(v[2])
    if kind == STRING:
        # Characters: each a byte not divisible by 3 (else a line break)
        # and the character's offset from the space.
        out = bytes([len(v)])
        for c in v:
            out += bytes([1, (ord(c) - 32) % 95]) if c != '\n' else bytes([0])
        return out
    if kind == COLOR:
        return bytes(v)
    raise ValueError(kind)


def group(cls, user_ids, props):
    index, count = CLASSES[cls]
    out = bytes([index])
    for u in range(1, count):
        uid = user_ids[u - 1] if u - 1 < len(user_ids) else 0
        out += bytes([uid]) if 0 <= uid < 8 else bytes([255]) + I(uid)
    out += bytes([len(props)])
    for pid, kind, v in props:
        out += bytes([250]) + I(pid) + bytes([kind - 1]) + value(kind, v)
    return out


def case(groups, xs=(), ys=(), plots=0):
    out = bytes([len(groups)]) + b''.join(groups)
    out += bytes([len(xs)]) + b''.join(F(x) for x in xs)
    out += bytes([len(ys)]) + b''.join(F(y) for y in ys)
    return out + bytes([plots])


CURVE_DATA = [(22004, INT, 40), (22005, INT, 0), (22006, INT, 1)]

CASES = {
    'plain_view': case([group(101, [], [(1001, STRING, 'Deck'), (1002, BOOL, True), (1010, BOOL, False)]),
                        group(102, [], [(2001, INT, 2), (2002, COLOR, (10, 20, 30))]),
                        group(127, [], []), group(105, [], []), group(103, [], []),
                        group(128, [], [(5001, INT, 0)])]),
    'clip_near_half': case([group(101, [], [(1005, FLOAT, 0.5)])]),
    'clip_near_zero': case([group(101, [], [(1005, FLOAT, 0.0), (1006, FLOAT, -1.0)])]),
    'parallel_projection': case([group(101, [], [(1003, BOOL, False)])]),
    'user_class_600': case([group(600, [], [(1001, STRING, 'not taken')])]),
    'view_text_item_7': case([group(122, [7], [(19001, STRING, 'note\ntwo')])]),
    'drop_shadow_on': case([group(101, [], [(1501, BOOL, True), (1502, INT, 1), (1504, FLOAT, 'nan')])]),
    'failing_animation_frame': case([group(101, [], [(1001, STRING, 'applied')]), group(104, [5], [])]),
    'light_configs': case([group(128, [], [(5001, INT, t)]) for t in (0, 1, 2, 7, -1)]),
    'plot_x_min_only': case([group(125, [4], [(21004, FLOAT, 2.0)])], plots=1),
    'plots_without_blocks': case([group(125, [0], []), group(126, [0, 0], CURVE_DATA)], [0, 1], [1, 2], 0),
    'curve_of_missing_plot': case([group(126, [5, 0], [(22001, STRING, 'load')])], plots=1),
    'curve_loaded': case([group(125, [0], [(21001, STRING, 'Load')]),
                          group(126, [0, 3], CURVE_DATA + [(22002, COLOR, (0, 255, 0))])],
                         [0, 1, 2, 3], [0, 2, 1, 4], 1),
    'hostile_plot': case([group(125, [0], [(21011, BOOL, False), (21013, FLOAT, 1e30), (21012, FLOAT, 'nan'),
                                           (21015, FLOAT, 'max'), (21014, FLOAT, 'inf'), (21010, INT, -7),
                                           (21004, FLOAT, 'nan'), (21005, FLOAT, 'max')]),
                          group(125, [1], [(21013, FLOAT, '-inf'), (21015, FLOAT, 'max'),
                                           (21006, FLOAT, 1e30), (21007, FLOAT, 1e30)]),
                          group(126, [0, 0], CURVE_DATA), group(126, [1, 255], CURVE_DATA),
                          group(126, [0, 0], CURVE_DATA)],
                         [0, 1, 2, 3, 4, 5, 'nan', 'inf'], [1, 'max', -2], 2),
    # Image IDs given values of other types: their bytes are no object.
    'image_ids_of_other_types': case([group(101, [], [(1402, VECTOR, (1.0, 2.0, 3.0))]),
                                      group(127, [], [(23021, VECTOR, (1.0, 2.0, 3.0))])]),
    'huge_tick_ranges': case([group(125, [0], [(21004, FLOAT, 'sub'), (21005, FLOAT, 'sub'),
                                               (21006, FLOAT, -1e30), (21007, FLOAT, 1e30)]),
                              group(126, [0, 0], CURVE_DATA)], ['sub', 'sub'], [-1e30, 1e30], 1),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in CASES.items():
        with open(os.path.join(OUT, name), 'wb') as f:
            f.write(data)
    print('%d cases in %s' % (len(CASES), OUT))


if __name__ == '__main__':
    main()
