#!/usr/bin/env python3
"""Writes the kept corpus of fuzz_property_groups (corpus/property_groups).

Each case is a list of property groups in the byte form that
PropertyGroupsRoad.cpp decodes (values as FuzzInput.h reads them), followed
by the fluid values and start state that the road's method steps read. The
corpus is replayed by test_engine_tools, so the cases stay fixed; findings of
a fuzzer run are added as files of their own.

Run from anywhere: python3 tests/fuzz/make_property_groups_corpus.py
"""
import os
import struct

from make_corpus import I

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, 'corpus', 'property_groups')
INT_MIN, INT_MAX = -2**31, 2**31 - 1
TRACE, ATTRIBUTES, METHOD, FRAME_SET, CLIP, SETS, MIRROR, ANNOTATION = 0, 1, 2, 3, 4, 5, 6, 7
CUT_PLANE, CUT_SURFACE, ISO_SURFACE, ISO_VOLUME = 8, 9, 10, 11
NUM_CHANNEL_NODES = 16


def F(v):
    if v == 'inf':
        return bytes([200])
    if v == '-inf':
        return bytes([201])
    if v == 'nan':
        return bytes([202])
    if v == 'max':
        return bytes([205])
    if v == 'sub':
        return bytes([207])
    if v == 1e30:
        return bytes([208])
    twice = v * 2
    if twice == int(twice) and -100 <= twice < 100:
        return bytes([int(twice) + 100])
    return bytes([212]) + struct.pack('<f', v)


def V(x, y, z):
    return F(x) + F(y) + F(z)


def R(result, section):
    return I(result) + I(section)


def B(on):
    return bytes([1 if on else 0])


def group(cls, trace_id, props):
    """props: (index into the class table, encoded value)."""
    out = bytes([cls]) + I(trace_id) + bytes([len(props)])
    for index, value in props:
        out += bytes([index]) + value
    return out


def annotation(annotation_id, kind, props):
    """A class-123 group: the annotation ID, then its type code."""
    out = bytes([ANNOTATION]) + I(annotation_id) + I(kind) + bytes([len(props)])
    for index, value in props:
        out += bytes([index]) + value
    return out


def S(text):
    return bytes([len(text)]) + bytes(ord(c) - 32 for c in text)


def groups(*items):
    return bytes([len(items)]) + b''.join(items)


def fluid(velocity=(1, 0, 0), density=1.0, viscosity=0.5):
    return b''.join(V(*velocity) + F(density) + F(viscosity) for _ in range(NUM_CHANNEL_NODES))


def start(position=(0.5, 0.5, 0.5), velocity=(1, 0, 0), element=0, face=0):
    # face byte: the road takes byte % 8 - 1
    return V(*position) + V(*velocity) + bytes([element, face])


def trace(trace_id, method, budget=100, extra=()):
    props = [(1, I(method)), (2, V(0.5, 0.5, 0.5)), (3, V(1, 0, 0)), (5, B(False)), (6, I(budget))]
    return group(TRACE, trace_id, props + list(extra))


def massed(trace_id, step=0.5, density=1.0, radius=0.1, gravity=(0, 0, 0)):
    return group(METHOD, trace_id, [(3, F(step)), (4, F(density)), (5, F(radius)), (6, R(5, 0)), (7, R(6, 0)),
                                    (8, V(*gravity))])


CASES = {
    'empty': b'',
    'no_groups': groups(),
    'basic_trace': groups(trace(0, 0)) + fluid() + start(),
    'element_step_trace': groups(trace(1, 1), group(METHOD, 1, [(2, I(4))])) + fluid() + start(),
    'element_step_int_max_steps': groups(trace(1, 1), group(METHOD, 1, [(2, I(INT_MAX))])) + fluid() + start(),
    'element_step_negative_steps': groups(trace(1, 1), group(METHOD, 1, [(2, I(INT_MIN))])) + fluid() + start(),
    'interpolation_norms': groups(trace(2, 0), group(METHOD, 2, [(0, I(INT_MIN)), (1, B(False))])) +
        fluid(velocity=(0, 1, 0)) + start(face=3),
    'massed_trace': groups(trace(3, 2), massed(3)) + fluid() + start(),
    'massed_zero_radius': groups(trace(3, 2), massed(3, radius=0.0)) + fluid() + start(),
    'massed_nan_density': groups(trace(3, 2), massed(3, density='nan')) + fluid(density='nan') + start(),
    'massed_inf_time_step': groups(trace(3, 2), massed(3, step='inf')) + fluid() + start(),
    'massed_subnormal_time_step': groups(trace(3, 2), massed(3, step='sub')) + fluid() + start(),
    'massed_huge_radius': groups(trace(3, 2), massed(3, radius=1e30, density='max')) + fluid() + start(),
    'massed_zero_viscosity': groups(trace(3, 2), massed(3, gravity=(0, 0, -9.5))) + fluid(viscosity=0.0) + start(),
    'massed_fluid_at_rest': groups(trace(3, 2), massed(3)) + fluid(velocity=(0, 0, 0), density=0.0,
                                                                   viscosity=0.0) + start(velocity=(0, 0, 0)),
    'massed_fast_fluid': groups(trace(3, 2), massed(3)) + fluid(velocity=(1e30, 0, 0)) + start(),
    'massed_undefined_start_velocity': groups(trace(3, 2), massed(3)) + fluid() + start(velocity=('max', 0, 0)),
    'budget_int_max': groups(trace(4, 0, INT_MAX)) + fluid() + start(),
    'budget_two_billion': groups(trace(4, 1, 2000000000)) + fluid() + start(),
    'budget_negative': groups(trace(4, 0, INT_MIN)) + fluid() + start(),
    'budget_zero': groups(trace(4, 0, 0)) + fluid() + start(),
    'trace_ids_at_the_limits': groups(trace(INT_MAX, 0), trace(INT_MIN, 1), trace(-1, 2), trace(0, 7)),
    'method_before_settings': groups(massed(8), trace(8, 2), group(METHOD, 8, [(2, I(3))])) + fluid() + start(),
    'unknown_method_type': groups(trace(9, INT_MAX), trace(9, -1)) + fluid() + start(),
    'start_outside_and_undefined': groups(trace(10, 0, 50, [(2, V('max', 0, 0))]), trace(11, 1, 50, [(2, V(9, 9, 9))])),
    'start_nan': groups(trace(12, 0, 50, [(2, V('nan', 0.5, 0.5))])) + fluid() + start(position=('nan', 0.5, 0.5)),
    'extrapolation_hostile': groups(trace(13, 0, 100, [(13, I(INT_MAX)), (14, F('inf')), (11, F('nan'))])) +
        fluid() + start(),
    'backward_and_transient': groups(trace(14, 1, 100, [(4, B(False)), (5, B(True)), (10, B(True))])) +
        fluid(velocity=(-1, 0, 0)) + start(face=1),
    'attributes_hostile': groups(group(ATTRIBUTES, 15, [(1, I(INT_MIN)), (2, bytes([1, 2, 3])), (3, I(INT_MAX)),
                                                        (4, F('nan')), (5, F('-inf')), (7, I(-1)),
                                                        (10, I(INT_MAX))])),
    'stray_property_ids': groups(group(TRACE, 16, [(250, I(15016) + I(3)), (251, I(INT_MAX) + I(1))]),
                                 group(METHOD, 16, [(252, I(-1) + F('nan'))])),
    'frame_set_attributes': groups(group(FRAME_SET, 0, [(0, F('nan')), (1, B(True)), (2, I(INT_MIN))])),
    'descriptions': groups(group(TRACE, 17, [(0, bytes([0]))]), group(TRACE, 18, [(0, bytes([5]) + b'abcde')])),
    'start_on_face_and_edge': groups(trace(19, 0, 100, [(2, V(1.0, 1.0, 0.5))])) + fluid(velocity=(1, 1, 0)) +
        start(position=(1.0, 1.0, 0.5), face=5),
    'clip_planes': groups(group(CLIP, 0, [(2, F(1)), (4, B(False))]), group(CLIP, -1, [(0, F('nan'))]),
                          group(CLIP, INT_MAX, [(3, F('inf'))]), group(CLIP, 0, [(4, B(True))])),
    'set_colours': groups(group(SETS, 3, [(0, bytes([1, 2, 3]))]), group(SETS, -4, [])),
    'mirror_pass_counts': groups(group(MIRROR, 0, [(0, B(True)), (2, I(INT_MAX))]),
                                 group(MIRROR, 0, [(3, I(INT_MIN)), (6, F('nan')), (9, V('inf', 0, 0))])),
    'mirror_parallel_planes': groups(group(MIRROR, 0, [(0, B(True)), (2, I(5)), (4, F(0)), (5, F(0)),
                                                       (7, F(1)), (8, F(-2))])),
    'annotations': groups(annotation(0, 1, [(7, I(1)), (4, I(5)), (5, I(0) * 5 + bytes([3]))]),
                          annotation(1, 2, [(9, I(11)), (10, V(3, 4, 0)), (12, S('d='))]),
                          annotation(1, 2, [(2, S('http'))]), annotation(2, 5, [(14, I(INT_MAX)), (15, F('nan'))]),
                          annotation(3, 4, [(0, S('x'))]), annotation(INT_MIN, 3, [(13, I(INT_MIN))])),
    'cut_plane_grid': groups(group(CUT_PLANE, 1, [(1, V(1.5, 0.5, 0.5)), (2, V(1, 0, 0)), (5, B(True)),
                                                  (6, F(0.25)), (11, B(True))])),
    'cut_plane_tiny_spacing': groups(group(CUT_PLANE, 2, [(2, V(0, 0, 1)), (1, V(0, 0, 0.5)), (5, B(True)),
                                                          (6, F('sub')), (7, B(True))])),
    'cut_plane_hostile_grid': groups(group(CUT_PLANE, 3, [(2, V('nan', 0, 0)), (5, B(True)), (6, F('inf')),
                                                          (8, F('nan')), (9, F(-1e30)), (10, F('inf'))]),
                                     group(CUT_PLANE, 4, [(2, V(0, 0, 0)), (5, B(True)), (6, F(-1)),
                                                          (12, I(INT_MAX))])),
    'cut_plane_far_grid_offsets': groups(group(CUT_PLANE, 5, [(1, V(1.5, 0.5, 0.5)), (2, V(1, 0, 0)), (5, B(True)),
                                                              (6, F(0.25)), (8, F(-3e9)), (9, F(-3e9))])),
    'cut_surface_integer_pointers': groups(group(CUT_SURFACE, 0, [(3, I(0x12345678)), (4, R(INT_MAX, 16)),
                                                                  (5, V(1, 2, 3)), (2, B(True))])),
    'iso_tools': groups(group(ISO_SURFACE, 5, [(1, F(0.5)), (2, R(1, -1)), (0, S(''))]),
                        group(ISO_VOLUME, 5, [(1, F('nan')), (2, F('inf')), (5, I(INT_MIN))]),
                        group(ISO_VOLUME, -1, [])),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in CASES.items():
        with open(os.path.join(OUT, name), 'wb') as f:
            f.write(data)
    print(f'{len(CASES)} cases in {OUT}')


if __name__ == '__main__':
    main()
