#!/usr/bin/env python3
"""Writes beam-frame.raf, the sample result file of the companion library's
format (docs/companion-result-format.md): a slab on four columns with edge
beams and four footings, four load steps and three eigenmodes.

With --binary it writes the same content in the format's binary form, to
beam-frame-binary.raf beside this script or to the path given after it.

The program first looks straight down on a model, so the columns stand
splayed outward and the footings lie beyond the slab's corners: every part,
the opaque slab with its fringes among them, shows in that first view.

Run from anywhere: python3 samples/make-beam-frame.py [--binary [PATH]]
"""
import math
import os
import struct
import sys

NX, NY = 4, 3          # slab panels
LX, LY, H = 4.0, 3.0, 3.0
SPLAY = 1.0            # how far a footing lies beyond its slab corner, in x and in y
STEPS = 4
BINARY = len(sys.argv) > 1 and sys.argv[1] == "--binary"
out = []  # text lines, and the binary form's raw blocks as bytes


def w(line=""):
    out.append(line)


def raw(fmt, *values):
    """A raw little-endian record of the binary form."""
    out.append(struct.pack("<" + fmt, *values))


def num(x):
    s = "%.6g" % x
    return "0" if s == "-0" else s


# Nodes: slab grid at the top, three more per column below it, eight per
# footing.
nodes = {}  # id -> (x, y, z)
slab = {}
nid = 1
for j in range(NY + 1):
    for i in range(NX + 1):
        slab[(i, j)] = nid
        nodes[nid] = (LX * i / NX, LY * j / NY, H)
        nid += 1
corners = [(0, 0), (NX, 0), (0, NY), (NX, NY)]


def footing_centre(i, j):
    """The centre of the footing under the slab corner (i, j): beyond it."""
    x, y, _ = nodes[slab[(i, j)]]
    return (x + (SPLAY if i else -SPLAY), y + (SPLAY if j else -SPLAY))


column_nodes = []
for (i, j) in corners:
    x, y, _ = nodes[slab[(i, j)]]
    bx, by = footing_centre(i, j)
    chain = []
    for k in range(3):
        t = k / 3
        nodes[nid] = (bx + (x - bx) * t, by + (y - by) * t, H * t)
        chain.append(nid)
        nid += 1
    chain.append(slab[(i, j)])
    column_nodes.append(chain)
footings = []
for (i, j) in corners:
    x, y = footing_centre(i, j)
    ids = []
    for (z) in (-1.0, 0.0):
        for (dx, dy) in ((-0.5, -0.5), (0.5, -0.5), (0.5, 0.5), (-0.5, 0.5)):
            nodes[nid] = (x + dx, y + dy, z)
            ids.append(nid)
            nid += 1
    footings.append(ids)

# Elements: (id, type, code, node ids, label flag); parts by polygons.
elements = []
polygons = []  # (part, element id, ends)
eid = 101
slab_elements = []
for j in range(NY):
    for i in range(NX):
        n = [slab[(i, j)], slab[(i + 1, j)], slab[(i + 1, j + 1)], slab[(i, j + 1)]]
        elements.append((eid, "SHELL", 40004, n, 1))
        polygons.append((4, eid, [1, 2, 3, 4]))
        slab_elements.append(eid)
        eid += 1
eid = 201
column_elements = []
for chain in column_nodes:
    for k in range(3):
        elements.append((eid, "BEAM", 512, [chain[k], chain[k + 1]], 1))
        polygons.append((2, eid, [1, 2]))
        column_elements.append(eid)
        eid += 1
eid = 301
edge_elements = []
for j in (0, NY):
    for i in range(NX):
        elements.append((eid, "BEAM", 512, [slab[(i, j)], slab[(i + 1, j)]], 1))
        polygons.append((3, eid, [1, 2]))
        edge_elements.append(eid)
        eid += 1
eid = 401
solid_elements = []
faces = [[1, 4, 3, 2], [5, 6, 7, 8], [1, 2, 6, 5], [2, 3, 7, 6], [3, 4, 8, 7], [4, 1, 5, 8]]
for ids in footings:
    elements.append((eid, "SOLID", 80008, ids, 1))
    for f in faces:
        polygons.append((1, eid, f))
    solid_elements.append(eid)
    eid += 1
element_by_id = {e[0]: e for e in elements}


def displacement(node, f):
    x, y, z = nodes[node]
    if z < 0:
        return (0.0, 0.0, 0.0)
    sway = 0.004 * f * z / H
    sag = 0.0
    if z == H:
        sag = -0.012 * f * math.sin(math.pi * x / LX) * math.sin(math.pi * y / LY)
    return (sway, 0.25 * sway, sag)


def mode_shape(node, m):
    x, y, z = nodes[node]
    if z < 0:
        return (0.0, 0.0, 0.0)
    if m == 1:
        return (z / H, 0.0, 0.0)
    if m == 2:
        return (0.0, z / H, 0.0)
    if z == H:
        return (0.0, 0.0, math.sin(math.pi * x / LX) * math.sin(math.pi * y / LY))
    return (0.0, 0.0, 0.0)


w("VORNSTD 1")
w("# Sample result file of the Vorn companion library stand-in.")
w("# Written by samples/make-beam-frame.py; see docs/companion-result-format.md.")
w("HEADING 2")
w("Beam frame sample")
w("Slab on four columns with edge beams and footings")
w("NODES %d" % len(nodes))
for n in sorted(nodes):
    x, y, z = nodes[n]
    if BINARY:
        # The values the text form gives, so that both forms read the same.
        raw("i4d", n, float(num(x)), float(num(y)), float(num(z)), 0.1 if z == H else 0.0)
    else:
        w("%d %s %s %s %s" % (n, num(x), num(y), num(z), "0.1" if z == H else "0"))
TYPES = ["BEAM", "TRUSS", "SHELL", "SOLID", "SPRING", "MASS"]
if BINARY:
    w("ELEMENTS %d %d" % (len(elements), sum(len(e[3]) for e in elements)))
    for (e, t, code, ns, flag) in elements:
        raw("5i3d", e, TYPES.index(t), code, flag, 0, 0.0, 0.0, 0.0)
    for (e, t, code, ns, flag) in elements:
        raw("%di" % len(ns), *ns)
else:
    w("ELEMENTS %d" % len(elements))
    for (e, t, code, ns, flag) in elements:
        w("%d %s %d %s %d" % (e, t, code, " ".join(map(str, ns)), flag))
w("PARTS 4")
w("1 0 160 160 150 1 1 Footings")
w("1 0 200 60 40 1 0 Columns")
w("1 0 40 90 200 1 0 Edge beams")
w("1 0 225 185 90 1 1 Slab")
w("POLYGONS %d" % len(polygons))
for (part, e, ends) in polygons:
    if BINARY:
        raw("6i", part, e, *(ends + [0] * (4 - len(ends))))
    else:
        w("%d %d %s" % (part, e, " ".join(map(str, ends))))


def vectors(rows):
    """Node vectors: (node, (dx, dy, dz)) in node order."""
    for n, v in rows:
        if BINARY:
            raw("3d", *(float(num(c)) for c in v))
        else:
            w("%d %s %s %s" % ((n,) + tuple(num(c) for c in v)))


def values(entry, rows, keys=1):
    """A VALUES block: rows of keys (ID, or ID and end) then the components."""
    w("VALUES %d %d" % (entry, len(rows)))
    if not BINARY:
        for r in rows:
            w(" ".join(str(k) for k in r[:keys]) + " " + " ".join(num(c) for c in r[keys:]))
        return
    for k in range(keys):
        raw("%di" % len(rows), *(r[k] for r in rows))
    for r in rows:
        raw("%dd" % (len(r) - keys), *(float(num(c)) for c in r[keys:]))


def id_list(set_id, name, members):
    w("%d %d %s" % (set_id, len(members), name))
    for k in range(0, len(members), 10):
        w(" ".join(map(str, members[k:k + 10])))


w("GROUPS 4")
id_list(1, "Slab", slab_elements)
id_list(2, "Columns", column_elements)
id_list(3, "Edge beams", edge_elements)
id_list(4, "Footings", solid_elements)
supports = [ids[k] for ids in footings for k in range(4)]
tops = [chain[-1] for chain in column_nodes]
w("NODESETS 2")
id_list(1, "Supports", supports)
id_list(2, "Column tops", tops)
w("BOUNDARY %d" % len(supports))
for n in supports:
    w("%d 1 1 1 0 0 0" % n)
w("LOADCASES 2")
w("1 Dead load")
w("2 Live load")

w("RESULTS 4")
w("3 2 1 ELEMENTNODE 3 Membrane stress")
w("SIGXX")
w("SIGYY")
w("SIGXY")
w("2 2 1 ELEMENT 2 Beam forces")
w("Axial force")
w("Bending moment")
w("1 1 1 NODE 0 Displacement length")
w("1 1 2 NODE 0 Velocity")

w("PLOTITEMS 8")
w("11 0 time")
w("21 0 global load")
w("31 0 global displacement")
w("41 2 1 2 node displacement")
w("52 1 1 axial force")
w("65 0 base acceleration")
w("76 2 1 3 concrete stress-strain")
w("84 2 1 2 support check")
w("VERIFYITEMS 2")
w("11 2 1 2 Node check")
w("22 2 1 3 Beam end check")
# Every node has a text, so that a node picked anywhere can be verified.
w("VERIFYTEXTS %d" % (3 + len(nodes)))
w("ELEMENT 201 2")
w("Column 201: HEA 200, S355")
w("Utilisation 0.41 in step 4")
w("NODE 1 1")
w("Slab corner on column 1")
for n in sorted(nodes):
    if n != 1:
        w("NODE %d 1" % n)
        w("Node %d: displacements within limits" % n)
w("ITEM 1 1")
w("Node {p1}, degree of freedom {p2}: within limits at step {step}")
w("ITEM 2 2")
w("Element {p1}, end {p2}")
w("Buckling check passed at step {step}")

w("STEPS %d" % STEPS)
for s in range(1, STEPS + 1):
    f = s / STEPS
    w("STEP %d 1 %s Load step" % (s, num(f)))
    w("DISPLACEMENTS %d" % len(nodes))
    vectors((n, displacement(n, f)) for n in sorted(nodes))
    # Membrane stress per element node of the slab.
    rows = []
    for e in slab_elements:
        for end, n in enumerate(element_by_id[e][3], 1):
            x, y, _ = nodes[n]
            sxx = 2.5 * f * math.sin(math.pi * x / LX) + 0.1 * end
            syy = 1.8 * f * math.sin(math.pi * y / LY) - 0.05 * end
            sxy = 0.3 * f * math.cos(math.pi * x / LX) * math.cos(math.pi * y / LY)
            rows.append((e, end, sxx, syy, sxy))
    values(1, rows, 2)
    beams = column_elements + edge_elements
    rows = []
    for k, e in enumerate(beams):
        axial = -120.0 * f if e < 300 else 15.0 * f
        moment = 8.0 * f * (1 + (k % 3))
        rows.append((e, axial, moment))
    values(2, rows)
    values(3, [(n, math.sqrt(sum(c * c for c in displacement(n, f)))) for n in sorted(nodes)])
    values(4, [(n,) + tuple(c / 0.5 for c in displacement(n, 1.0 / STEPS)) for n in sorted(nodes)])

w("EIGENMODES 3")
for m, period in ((1, 0.42), (2, 0.37), (3, 0.09)):
    w("MODE %d %s %d" % (m, num(period), len(nodes)))
    vectors((n, mode_shape(n, m)) for n in sorted(nodes))

top = slab[(NX // 2, NY // 2)]
w("HISTORY 4")
w("1 %d" % STEPS)
for s in range(1, STEPS + 1):
    w(num(s / STEPS))
w("2 %d" % STEPS)
for s in range(1, STEPS + 1):
    w(num(250.0 * s / STEPS))
w("3 %d" % STEPS)
for s in range(1, STEPS + 1):
    w(num(abs(displacement(top, s / STEPS)[2])))
w("5 %d %d" % (column_elements[0], STEPS))
for s in range(1, STEPS + 1):
    w(num(-120.0 * s / STEPS))
w("DYNAMIC 2")
w("6 TIME 6")
for k in range(6):
    w("%s %s" % (num(0.1 * k), num(math.sin(2 * math.pi * 0.1 * k * 2))))
w("6 FREQUENCY 4")
for k in range(4):
    w("%s %s" % (num(0.5 + k), num(1.0 / (1 + k))))
w("CURVES 3")
w("7 0 %d 1 1 2 2" % slab_elements[0])
w("CURVE 4")
for k in range(4):
    w("%s %s" % (num(0.0005 * k), num(-10.0 * k + k * k)))
w("CURVE 2")
w("0 0")
w("0.0015 -21")
# The same element end at the last step, where the material has gone on
# along its curve.
w("7 %d %d 1 1 2 1" % (STEPS, slab_elements[0]))
w("CURVE 6")
for k in range(6):
    w("%s %s" % (num(0.0005 * k), num(-10.0 * k + k * k)))
w("8 0 %d 3 1" % tops[0])
w("CURVE 3")
for k in range(3):
    w("%s %s" % (num(0.001 * k), num(50.0 * k)))
w("AXISTITLES 2")
w("8 X Displacement [m]")
w("8 Y Support force [kN]")
w("END")

here = os.path.dirname(os.path.abspath(__file__))
if BINARY:
    out[0] = "VORNBIN 1"
    path = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "beam-frame-binary.raf")
    with open(path, "wb") as f:
        for item in out:
            f.write(item if isinstance(item, bytes) else item.encode("latin-1") + b"\n")
else:
    with open(os.path.join(here, "beam-frame.raf"), "w", newline="\n", encoding="latin-1") as f:
        f.write("\n".join(out) + "\n")
