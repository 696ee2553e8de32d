#!/usr/bin/env python3
"""Runs the model benchmark and the same work through VTK, side by side.

The block of n x n x n unit hexahedra, the node field
f = sin(3x/n) + cos(2y/n) + (z/n)^2, the cut plane through the centre with
normal (0.3, 0.4, 1) and the iso value 1.2 are those of vorn_bench_model.
On the VTK side: the faster of vtkDataSetSurfaceFilter and
vtkGeometryFilter (outer surface of the unstructured grid), vtkCutter with a
vtkPlane, vtkContourFilter; the areas of both sides are printed so that one
can see the same surfaces were made.

Every comparison measures VTK as a user would run it at its best: warm (each
filter once untimed before it is timed), on a grid of the same data types as
ours (32-bit points and fields), with the same thread count (--threads sets
our worker threads through VORN_THREADS, VTK's SMP threads and llvmpipe's
LP_NUM_THREADS; by default VORN_THREADS or LP_NUM_THREADS of the environment,
else the processors the script may run on), the sides taking turns in
interleaved rounds (--rounds; each of our turns a fresh process whose lines
give the median of its --repeat runs, each of VTK's the median of --repeat
runs) and every figure the median over the rounds, the best single run beside
it where the table has room, labelled. Above each table: the command line,
the load average before and after, and what the table shows.

Needs VTK's Python module (Debian: python3-vtk9); installs nothing. Not part
of the tests. bench/all_tables.sh prints every table bench/README.md keeps.

With --vtf: vorn_bench_vtf writes and reads a binary VTF file of the block
with the node field, plain and compressed; VTK writes and reads the same
grid as .vtu (vtkXMLUnstructuredGridWriter/Reader, appended raw binary,
without a compressor and with zlib), and ours/VTK is printed per stage
(write, through the node and result blocks' writers; read = our parse and
load against VTK's reader). The same program writes the model as a VTFx
archive with binary entries, stored and deflated, and reads it back through
VTFxDatabase; these stand beside VTK's appended raw .vtu (stored) and its zlib
compressor (deflated; both at --level, default 5, the level VTK's XML writer
gives its compressor), with their peak memory against the data's size. The
text form of VTF (written, and opened to the first state) stands beside
VTK's text .vtu (ASCII data mode) written and read back.

With --vtfx-export: vorn_bench_vtf --export-only exports the block cut along
z into --parts slabs (each a part with its own nodes) with the node field
through the program's VTFx exporter as the finite-element model, stored and
deflated; VTK writes the same mesh and field as .vtu (appended raw binary,
without a compressor and with zlib at the same --level). Both sides take
turns for --rounds rounds (VTK after one untimed write); the median times,
ours/VTK, each side's largest peak memory of the write and the load average
at each side's last run are printed.

With --particles: vorn_bench_particles traces S x S particles from the
plane x = 0.5 through the block with the velocity field
u = (1 + 0.25 sin(2 pi y/n), 0.25 sin(2 pi z/n), 0.25 sin(2 pi x/n)) by the
basic, element-step and massed methods; vtkStreamTracer traces the same
seeds through the same grid and field (Runge-Kutta 2 and 4, steps of 0.5 and
0.05 cell lengths), and the points, ms and points per second of both are
printed; VTK's first run on the fresh grid (which builds its cell locator, as
our neighbour table is built apart) is shown, not counted.

With --tubes: vorn_bench_tracedraw tessellates T helical traces of P points
as tubes (12 segments, radius 0.05) and ribbons and draws them;
vtkTubeFilter (12 sides, same radius, capped) makes tubes around the same
polylines, and the ms per trace of both are printed (ours into fresh memory
and again into memory given back, beside VTK warm).

With --open: vorn_bench_open writes the block (--sizes, n = 22, 46, 100) as
a result file of the stand-in's format, in its text form and in its binary
form (a row each, "form" text or binary), with displacements and the node
field for one step (and --many-steps: 100 steps at n = 46, 10 at n = 100) and
opens it in a fresh process to its first fringed state (document open, the
fringe's range over every step as the fringe command asks for it, state 1
with the scalar and the displacements); VTK reads the same mesh, field and
displacements (32-bit reals, as ours holds them) from a .vtu (appended raw
binary) and extracts the outer surface, also in a fresh process: each of
--surface's filters (by default vtkDataSetSurfaceFilter and
vtkGeometryFilter) runs once untimed (VTK warm, the file's pages read), then
each is timed, and the faster run is VTK's figure; the process's first run
(the first filter's, untimed for that figure) stands beside our first open
as "VTK 1st", each side's first open in a fresh process. Time and peak memory
(VmHWM, the peak resident set of the process image; VTK's started anew
before its timed run) of both, medians of the repeats, VTK's read and ours
taking turns; a many-step row also gives its time and peak
over the same form's one-step row. The command line and the load average
before and after each size are printed. Drawing is left out on both sides.
With --program: the whole program against a minimal VTK viewer, from process
start to exit, at the --sizes of --open. vorn_bench_open writes the block with
the node field f for one step, binary and text (a row each); the release vorn
(--vorn) starts on a private Xvfb with a start-up script that opens it and
shows the fringe of f at the first step; its view is grabbed from the screen
until the fringe shows (a tenth of its pixels saturated colours), then its
main window gets WM_DELETE_WINDOW as from its close button and the program
ends with its usual shutdown. VTK's viewer, in its own Python process, reads
the same mesh and fields as .vtu, extracts the surface with
vtkDataSetSurfaceFilter, colours f through a lookup table over its range,
renders once in an on-screen window of our view's size on the same Xvfb and
writes the window as PNG; a picture with less than a tenth saturated pixels
ends the run. Both get LIBGL_ALWAYS_SOFTWARE=1 and the same LP_NUM_THREADS
(--lp-threads, else the environment's), one untimed run each first; medians
of --repeat rounds taking turns, peak memory the child's ru_maxrss. Ours
also gives the time until its fringe was seen (the grab polls every 5 ms or
so, and the close starts after it). The pictures stay in --folder.
With --tools: vorn_bench_tools times a frame's result tools on the block
(cut plane with the field mapped and its contour lines, iso surface 1.2,
iso volume 1.0 <= f <= 1.4, a cut surface and a 100 x 100 grid); VTK does
the same cut with vtkCutter and 17 iso lines on it with vtkContourFilter,
the iso surface with vtkContourFilter and the iso volume with two
vtkClipDataSet (above 1.0, then below 1.4), and ours/VTK is printed per step
(VTK has no peer here for the cut surface and the grid).

With --cut: the cut plane alone with several thread counts (--thread-list,
default 1,4,8) on the blocks of 22^3, 46^3 and 100^3: vorn_bench_model
--cut-threads runs ours (all counts in one process, taking turns), and for
each count a fresh Python process times vtkCutter with VTK's SMP threads set
to it. Both sides take turns for --rounds rounds of --repeat runs each (each
after one untimed run); the median of the rounds is printed, with the best
run beside it, ours/VTK and each side's gain from one thread to the others.
--before PATH
adds another build of vorn_bench_model (an earlier version) to the turns.

With --draw: vorn_bench_partdraw draws a lit, curved surface of 10^4, 10^5
and 10^6 triangles (a grid over the unit square raised to a saddle with a
ripple; triangles share their nodes, smooth node normals, the node's y as a
per-node scalar through the colour map) through a view at 1024 x 768, the
fringe through the legend's texture, by the application's default path
(buffer objects), by the immediate path, and the bare OpenGL reference of
the same lit, textured triangles (the renderer's own rate); VTK draws the
same nodes and triangles (a vtkPolyData built directly with float points,
normals and scalars, vtkPolyDataMapper with InterpolateScalarsBeforeMapping
and Static, the view's ambient, diffuse and specular terms, the default
two-sided headlight, no multisampling) from the same eye point with the
same 40 degree field of view in an off-screen render window. Both sides
draw one untimed frame first and time frames alike (at least three and a
second, at most fifty: mean, median and best frame); every side takes its
turn in each of --repeat rounds, each turn a fresh process, and the tables
give the median over the rounds, ours/VTK and ours over the reference
(frame rates, so above 1 is faster). LP_NUM_THREADS (llvmpipe's threads) is
set alike on both sides (--threads as above). VTK's window needs an X
display: without DISPLAY a private Xvfb is started.

Usage: compare_vtk.py [--bench PATH] [--n 100] [--threads T] [--rounds N] [--repeat R]
       compare_vtk.py --cut [--bench PATH] [--before PATH] [--thread-list 1,4,8] [--rounds N] [--repeat R]
       compare_vtk.py --draw [--bench PATH] [--before PATH] [--threads T] [--repeat R]
       compare_vtk.py --open [--bench PATH] [--repeat R] [--folder PATH]
       compare_vtk.py --program --vorn PATH [--bench PATH] [--repeat R] [--folder PATH] [--sizes 22,46,100]
                      [--lp-threads T]
       compare_vtk.py --vtf [--bench PATH] [--n 100] [--repeat R] [--folder PATH] [--level 5]
       compare_vtk.py --vtfx-export [--bench PATH] [--n 100] [--parts 10] [--rounds 3] [--repeat R] [--folder PATH]
                      [--level 5]
       compare_vtk.py --particles [--bench PATH] [--n 100] [--seeds S] [--threads T] [--rounds N] [--repeat R]
       compare_vtk.py --tubes [--bench PATH] [--traces T] [--points P] [--threads T] [--rounds N] [--repeat R]
       compare_vtk.py --tools [--bench PATH] [--n 100] [--threads T] [--rounds N] [--repeat R] [--folder PATH]
"""
import argparse
import ctypes
import ctypes.util
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time


def slab_layers(n, parts, p):
    """The element layers [first, end) of slab p when the block's n layers are
    cut into parts slabs, as vorn_bench_vtf cuts them."""
    base, extra = divmod(n, parts)
    first = p * base + min(p, extra)
    return first, first + base + (1 if p < extra else 0)


def make_grid(n, function=None, name="f", parts=1):
    """The block as an unstructured grid of hexahedra with the node field f
    (or the field of the calculator function given, as the array name); with
    parts > 1 the block cut along z into slabs whose nodes are their own (the
    node layers between two slabs are in both), as vorn_bench_vtf's exported
    model."""
    from vtkmodules.vtkCommonDataModel import vtkImageData
    from vtkmodules.vtkFiltersCore import vtkAppendFilter, vtkArrayCalculator
    from vtkmodules.vtkFiltersGeneral import vtkImageDataToPointSet
    # The block as an unstructured grid of hexahedra: image -> structured
    # grid (hexahedral cells) -> unstructured grid (points not merged).
    append = vtkAppendFilter()
    keep = []
    for p in range(parts):
        first, end = slab_layers(n, parts, p)
        image = vtkImageData()
        image.SetDimensions(n + 1, n + 1, end - first + 1)
        image.SetOrigin(0.0, 0.0, float(first))
        image.SetSpacing(1.0, 1.0, 1.0)
        to_points = vtkImageDataToPointSet()
        to_points.SetInputData(image)
        append.AddInputConnection(to_points.GetOutputPort())
        keep.append((image, to_points))
    calc = vtkArrayCalculator()
    calc.SetInputConnection(append.GetOutputPort())
    calc.SetAttributeTypeToPointData()
    calc.AddCoordinateScalarVariable("x", 0)
    calc.AddCoordinateScalarVariable("y", 1)
    calc.AddCoordinateScalarVariable("z", 2)
    calc.SetFunction(function or "sin(3*x/%d)+cos(2*y/%d)+(z/%d)*(z/%d)" % (n, n, n, n))
    calc.SetResultArrayName(name)
    calc.SetResultArrayType(10)  # float, as ours
    calc.Update()
    grid = calc.GetOutput()
    if function:
        grid.GetPointData().SetActiveVectors(name)
    else:
        grid.GetPointData().SetActiveScalars(name)
    return grid


def centre_cutter(grid, n):
    """vtkCutter of the grid by the plane through the block's centre with
    normal (0.3, 0.4, 1), the benchmarks' cut plane."""
    from vtkmodules.vtkCommonDataModel import vtkPlane
    from vtkmodules.vtkFiltersCore import vtkCutter
    plane = vtkPlane()
    plane.SetOrigin(0.5 * n, 0.5 * n, 0.5 * n)
    plane.SetNormal(0.3, 0.4, 1.0)
    f = vtkCutter()
    f.SetInputData(grid)
    f.SetCutFunction(plane)
    return f


def iso_contour(grid, value):
    """vtkContourFilter of the grid's active scalars at the value."""
    from vtkmodules.vtkFiltersCore import vtkContourFilter
    f = vtkContourFilter()
    f.SetInputData(grid)
    f.SetValue(0, value)
    return f


def our_vtf_figures(bench, n, repeat, folder, level):
    """Lines of vorn_bench_vtf (its files in the folder, the deflated archive
    at the zlib level): {(form, stage): (ms, MB/s, peak MB)}."""
    out = subprocess.run([bench, "--n", str(n), "--repeat", str(repeat), "--folder", folder, "--level", str(level)],
                         check=True, capture_output=True, text=True).stdout
    figures = {}
    pattern = re.compile(r"^(text|plain|compressed|stored|deflated)\s+(.+?)\s+([\d.]+) ms\s+([\d.]+) MB/s\s+"
                         r"peak\s+(-?[\d.]+) MB")
    for line in out.splitlines():
        m = pattern.match(line)
        if m:
            figures[(m.group(1), m.group(2).strip())] = (float(m.group(3)), float(m.group(4)), float(m.group(5)))
    return figures, out


def vtu_writer(grid, path, level, text=False):
    """VTK's .vtu writer of the grid, appended raw binary, without a
    compressor (level None) or with zlib at the level; with text, its ASCII
    data mode (numbers as text, no compressor)."""
    from vtkmodules.vtkIOXML import vtkXMLUnstructuredGridWriter
    writer = vtkXMLUnstructuredGridWriter()
    writer.SetFileName(path)
    writer.SetInputData(grid)
    if text:
        writer.SetDataModeToAscii()
    else:
        writer.SetDataModeToAppended()
        writer.EncodeAppendedDataOff()
    if level is None or text:
        writer.SetCompressorTypeToNone()
    else:
        writer.SetCompressorTypeToZLib()
        writer.SetCompressionLevel(level)
    return writer


def vtk_vtu_figures(n, repeat, folder, level):
    """Writing and reading the same mesh (32-bit point coordinates, as ours)
    and node scalar (32-bit) as .vtu: in VTK's text form (ASCII data mode),
    and appended raw binary without and with VTK's zlib compressor at the
    level (its writer's own default is 5):
    {(form, stage): ms}, each the median of the repeats after one untimed
    write and read; a read is the reader's Update alone."""
    try:
        from vtkmodules.vtkCommonCore import vtkVersion
        from vtkmodules.vtkIOXML import vtkXMLUnstructuredGridReader
    except ImportError:
        return None, "VTK's Python module is not installed (Debian: python3-vtk9; run with /usr/bin/python3)"
    grid = float_points(make_grid(n))
    figures = {}
    for form in ("text", "plain", "compressed"):
        path = os.path.join(folder, "vorn_compare_%s.vtu" % form)
        writes, reads = [], []
        for turn in range(repeat + 1):
            writer = vtu_writer(grid, path, level if form == "compressed" else None, form == "text")
            t0 = time.perf_counter()
            writer.Write()
            write_s = time.perf_counter() - t0
            reader = vtkXMLUnstructuredGridReader()
            reader.SetFileName(path)
            t0 = time.perf_counter()
            reader.Update()
            read_s = time.perf_counter() - t0
            out = reader.GetOutput()
            assert out.GetNumberOfCells() == n ** 3 and out.GetPointData().GetArray("f") is not None
            del out, reader
            if turn:  # the first turn warms VTK and the file's pages up
                writes.append(write_s)
                reads.append(read_s)
        figures[(form, "write")] = median(writes) * 1e3
        figures[(form, "read")] = median(reads) * 1e3
        figures[(form, "MB")] = os.path.getsize(path) / 1048576.0
        os.remove(path)
    return figures, "VTK %s" % vtkVersion.GetVTKVersion()


def find_bench(args, here, name):
    """The benchmark program given with --bench, else the one of build/run or
    build/rel; ends the run when there is none."""
    bench = args.bench
    if bench is None:
        for tree in ("run", "rel"):
            bench = os.path.join(here, "..", "build", tree, "bench", name)
            if os.path.exists(bench):
                break
    if not os.path.exists(bench):
        sys.exit("no %s at %s (build it, e.g. with make run)" % (name, bench))
    return os.path.abspath(bench)


def compare_vtf(args, here):
    bench = find_bench(args, here, "vorn_bench_vtf")
    load_before = load_text()
    ours, raw = our_vtf_figures(bench, args.n, args.repeat, args.folder, args.level)
    theirs, what = vtk_vtu_figures(args.n, args.repeat, args.folder, args.level)
    load_after = load_text()
    print(raw.rstrip())
    print()
    print_command()
    print("%s before, %s after; medians of %d runs each side (VTK after one untimed write and read)" % (
        load_before, load_after, args.repeat))
    print("block of %d^3 = %d hexahedra and one node scalar; %s" % (args.n, args.n ** 3, what))
    if not theirs:
        return 0
    print("%-11s %-6s %10s %10s %7s" % ("form", "stage", "ours ms", "VTK ms", "ratio"))
    data = re.search(r"one node scalar: ([\d.]+) MB of data", raw)
    data_mb = float(data.group(1)) if data else 0.0
    # The text form: our file written and opened to the first state through
    # the VTF reader, beside VTK's text .vtu (ASCII data mode) written and
    # read by vtkXMLUnstructuredGridReader.
    if ("text", "write") in ours and ("text", "open + result") in ours:
        for stage, mine, vtk_stage in (("write", ours[("text", "write")][0], "write"),
                                       ("open", ours[("text", "open + result")][0], "read")):
            vtk_ms = theirs[("text", vtk_stage)]
            print("%-11s %-6s %10.1f %10.1f %7.2f" % ("text", stage, mine, vtk_ms, mine / vtk_ms))
        print("%-11s file: ours %.1f MB, VTK %.1f MB" % ("text", ours_file_mb(raw, "text"), theirs[("text", "MB")]))
    for form in ("plain", "compressed"):
        write = ours[(form, "write")][0]
        read = ours[(form, "parse")][0] + ours[(form, "load")][0]
        elements = ours[(form, "parse")][0] + ours[(form, "elements")][0]
        for stage, mine, vtk_stage in (("write", write, "write"), ("read", read, "read"),
                                       ("elements", elements, "read")):
            vtk_ms = theirs[(form, vtk_stage)]
            print("%-11s %-6s %10.1f %10.1f %7.2f" % (form, stage, mine, vtk_ms, mine / vtk_ms))
        # The blocks' own loads: parse plus the node, element (once it loads
        # itself) and result loads.
        blocks = ours[(form, "parse")][0] + sum(ours[(form, stage)][0] for stage in ("nodes", "elements", "results")
                                                if (form, stage) in ours)
        print("%-11s %-6s %10.1f %10.1f %7.2f" % (form, "blocks", blocks, theirs[(form, "read")],
                                                  blocks / theirs[(form, "read")]))
        # Opening through the VTF reader: the first state's geometry and node
        # scalar (VTK's read gives the same mesh and scalar); peak memory also
        # as a multiple of the data.
        if (form, "open + result") in ours:
            opened = ours[(form, "open + result")]
            times = opened[2] / data_mb if data_mb else 0.0
            print("%-11s %-6s %10.1f %10.1f %7.2f  peak %.1f MB = %.2f x data" % (
                form, "open", opened[0], theirs[(form, "read")], opened[0] / theirs[(form, "read")], opened[2], times))
        print("%-11s file: ours %.1f MB, VTK %.1f MB" % (form, ours_file_mb(raw, form),
                                                         theirs[(form, "MB")]))
    # The VTFx archive: stored beside VTK without a compressor, deflated
    # beside its zlib compressor; peak memory as a multiple of the data.
    for form, vtk_form in (("stored", "plain"), ("deflated", "compressed")):
        for stage, vtk_stage in (("vtfx write", "write"), ("vtfx read", "read")):
            if (form, stage) not in ours:
                continue
            mine, _, peak = ours[(form, stage)]
            vtk_ms = theirs[(vtk_form, vtk_stage)]
            print("%-11s %-10s %10.1f %10.1f %7.2f  peak %.2f x data" % (form, stage, mine, vtk_ms, mine / vtk_ms,
                                                                          peak / data_mb if data_mb else 0.0))
        print("%-11s file: ours %.1f MB, VTK %.1f MB" % (form, ours_file_mb(raw, form), theirs[(vtk_form, "MB")]))
    return 0


def status_mb(field):
    """A field of /proc/self/status (VmRSS, VmHWM) in MB."""
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return float(line.split()[1]) / 1024.0
    return 0.0


def reset_peak():
    """Starts a new resident peak (Linux: clear_refs 5), as vorn_bench_vtf does."""
    try:
        with open("/proc/self/clear_refs", "w") as refs:
            refs.write("5")
    except OSError:
        pass


def load_text():
    return "load %.1f %.1f %.1f" % os.getloadavg()


def median(values):
    """The median of the values (the mean of the middle two for an even count)."""
    v = sorted(values)
    k = len(v)
    return v[k // 2] if k % 2 else 0.5 * (v[k // 2 - 1] + v[k // 2])


def print_command():
    """The command line that prints the table below, as run."""
    print("command: %s" % " ".join(shlex.quote(a) for a in [os.path.relpath(os.path.abspath(sys.argv[0]))] + sys.argv[1:]))


def float_points(grid):
    """The grid's points as 32-bit reals, the type our document and VTF node
    blocks hold, so that VTK reads the same bytes per coordinate as ours."""
    from vtkmodules.vtkCommonCore import vtkFloatArray, vtkPoints
    data = vtkFloatArray()
    data.DeepCopy(grid.GetPoints().GetData())
    points = vtkPoints()
    points.SetData(data)
    grid.SetPoints(points)
    return grid


def thread_count(args):
    """The thread count both sides get: --threads, else VORN_THREADS or
    LP_NUM_THREADS of the environment, else the processors this process may
    run on (its CPU affinity, so that taskset is respected)."""
    return (args.threads or int(os.environ.get("VORN_THREADS") or os.environ.get("LP_NUM_THREADS") or 0) or
            len(os.sched_getaffinity(0)))


def side_env(threads):
    """The environment of either side's processes: our worker threads
    (VORN_THREADS) and llvmpipe's (LP_NUM_THREADS) set to the same count."""
    return dict(os.environ, VORN_THREADS=str(threads), LP_NUM_THREADS=str(threads))


def vtk_threads(threads):
    """VTK's SMP threads in this process set to the count; its back end and
    the threads it will use, as text."""
    from vtkmodules.vtkCommonCore import vtkSMPTools
    smp = vtkSMPTools()
    smp.Initialize(threads)
    backend = smp.GetBackend() if hasattr(smp, "GetBackend") else "?"
    return "SMP %s, %d threads" % (backend, smp.GetEstimatedNumberOfThreads())


class Rounds:
    """The figures of interleaved rounds, in which every side takes its turn,
    so that a change of the machine's load meets all sides alike: the values
    of each key (one a round), their median (the tables' figure) and their
    best, and the load average before the first round and after the last."""

    def __init__(self):
        self.values = {}
        self.load_before = self.load_after = os.getloadavg()

    def add(self, key, value):
        self.values.setdefault(key, []).append(value)

    def median(self, key):
        values = self.values.get(key)
        return median(values) if values else None

    def best(self, key, highest=False):
        values = self.values.get(key)
        return (max(values) if highest else min(values)) if values else None

    def run(self, rounds, turns):
        """rounds rounds of the turns (callables given this object and the
        round's number), each round all turns in order."""
        for number in range(rounds):
            for turn in turns:
                turn(self, number)
        self.load_after = os.getloadavg()
        return self

    def header(self, *lines):
        """Above a table: the command line that prints it, the load and what
        the table shows."""
        print_command()
        print("load average %.1f %.1f %.1f before, %.1f %.1f %.1f after" % (self.load_before + self.load_after))
        for line in lines:
            print(line)


def bench_lines(cmd, pattern, threads, cwd=None):
    """One run of our bench program with the thread count: its output and the
    matches of the pattern among its lines."""
    out = subprocess.run(cmd, check=True, capture_output=True, text=True, env=side_env(threads), cwd=cwd).stdout
    return out, [m for m in (re.match(pattern, line) for line in out.splitlines()) if m]


def time_filter(make, repeat, warm):
    """The Update of repeat fresh VTK filters from make() timed, after one
    untimed run when warm (VTK's first pipeline run and first touches):
    (median ms, best ms, the last output)."""
    if warm:
        make().Update()
    times, out = [], None
    for _ in range(repeat):
        f = make()
        t0 = time.perf_counter()
        f.Update()
        times.append(time.perf_counter() - t0)
        out = f.GetOutput()
    return median(times) * 1e3, min(times) * 1e3, out


def figure(value, form="%.2f"):
    return form % value if value is not None else "-"


def ratio(a, b):
    return "%.2f" % (a / b) if a is not None and b else "-"


def compare_vtfx_export(args, here):
    """The program's VTFx export of the model cut into parts (vorn_bench_vtf
    --export-only) against VTK writing the same mesh and node scalar as .vtu
    (appended raw binary; stored beside no compressor, deflated beside its
    zlib compressor at the same level), both sides taking turns for --rounds
    rounds of --repeat runs; the medians, with the largest peak memory of the
    write above what was in use before it and the load with every figure."""
    bench = find_bench(args, here, "vorn_bench_vtf")
    vtk_version()  # ends the run when VTK's module is missing
    grid = make_grid(args.n, parts=args.parts)
    pattern = re.compile(r"^(stored|deflated)\s+vtfx export\s+([\d.]+) ms\s+[\d.]+ MB/s\s+peak\s+(-?[\d.]+) MB")
    ours, theirs, loads, sizes, model = {}, {}, {}, {}, ""
    runs, warm, ours_runs = {}, set(), {}
    for _ in range(args.rounds):
        out = subprocess.run([bench, "--export-only", "--n", str(args.n), "--parts", str(args.parts), "--repeat",
                              str(args.repeat), "--folder", args.folder, "--level", str(args.level)],
                             check=True, capture_output=True, text=True).stdout
        load = load_text()
        for line in out.splitlines():
            m = pattern.match(line)
            if m:
                ours_runs.setdefault(m.group(1), []).append((float(m.group(2)), float(m.group(3))))
                loads[("ours", m.group(1))] = load
            m = re.match(r"^(stored|deflated) file .*: ([\d.]+) MB", line)
            if m:
                sizes[("ours", m.group(1))] = float(m.group(2))
            if line.startswith("exported model:"):
                model = line
        for form in ("stored", "deflated"):
            path = os.path.join(args.folder, "vorn_compare_export_%s.vtu" % form)
            if form not in warm:  # one untimed write warms VTK's writer up
                vtu_writer(grid, path, None if form == "stored" else args.level).Write()
                warm.add(form)
            for _ in range(args.repeat):
                writer = vtu_writer(grid, path, None if form == "stored" else args.level)
                reset_peak()
                before = status_mb("VmRSS")
                t0 = time.perf_counter()
                writer.Write()
                ms = (time.perf_counter() - t0) * 1e3
                peak = status_mb("VmHWM") - before
                runs.setdefault(form, []).append((ms, peak))
                loads[("VTK", form)] = load_text()
            sizes[("VTK", form)] = os.path.getsize(path) / 1048576.0
            os.remove(path)
    for form, figures in runs.items():
        theirs[form] = (median([f[0] for f in figures]), max(f[1] for f in figures))
    for form, figures in ours_runs.items():
        ours[form] = (median([f[0] for f in figures]), max(f[1] for f in figures))
    print(model)
    print_command()
    print("VTK %s: %d points, %d cells; zlib level %d; medians of %d rounds (ours: each round's median of %d runs; "
          "VTK: %d runs a round after one untimed write), taking turns; peaks the largest" % (
              vtk_version(), grid.GetNumberOfPoints(), grid.GetNumberOfCells(), args.level, args.rounds,
              args.repeat, args.repeat))
    print("%-9s %10s %10s %7s %10s %10s %8s %8s  %s" % ("form", "ours ms", "VTK ms", "ratio", "ours peak", "VTK peak",
                                                      "ours MB", "VTK MB", "load at the last runs (ours; VTK)"))
    for form in ("stored", "deflated"):
        o, t = ours.get(form), theirs.get(form)
        if not o or not t:
            continue
        print("%-9s %10.1f %10.1f %7.2f %8.1f MB %7.1f MB %8.1f %8.1f  %s; %s" % (
            form, o[0], t[0], o[0] / t[0], o[1], t[1], sizes.get(("ours", form), 0.0), sizes.get(("VTK", form), 0.0),
            loads[("ours", form)], loads[("VTK", form)]))
    return 0


def ours_file_mb(raw, form):
    m = re.search(r"^%s file .*: ([\d.]+) MB" % form, raw, re.M)
    return float(m.group(1)) if m else 0.0


def surface_area(poly):
    """The area of a VTK surface (triangulated first)."""
    from vtkmodules.vtkFiltersCore import vtkMassProperties, vtkTriangleFilter
    tri = vtkTriangleFilter()
    tri.SetInputData(poly)
    mass = vtkMassProperties()
    mass.SetInputConnection(tri.GetOutputPort())
    mass.Update()
    return mass.GetSurfaceArea()


def compare_model(args, here):
    """vorn_bench_model's neighbours and outer surface, cut plane and iso
    surface against VTK's filters on the same grid."""
    bench = find_bench(args, here, "vorn_bench_model")
    vtk_version()  # ends the run when VTK's module is missing
    from vtkmodules.vtkFiltersGeometry import vtkDataSetSurfaceFilter, vtkGeometryFilter
    n, threads = args.n, thread_count(args)
    smp = vtk_threads(threads)
    grid = float_points(make_grid(n))

    def surface_filter(kind):
        def make():
            f = kind()
            f.SetInputData(grid)
            return f
        return make

    filters = {"vtkDataSetSurfaceFilter": surface_filter(vtkDataSetSurfaceFilter),
               "vtkGeometryFilter": surface_filter(vtkGeometryFilter),
               "cut plane": lambda: centre_cutter(grid, n),
               "iso surface": lambda: iso_contour(grid, 1.2)}
    pattern = r"^block(\d+)\s+\d+\s+(.+?)\s+([\d.]+) ms .*?(\d+) polygons\s+area\s+([\d.]+).*best ([\d.]+) ms"
    areas = {}

    def ours(table, _):
        _, lines = bench_lines([bench, "--largest", str(n ** 3), "--no-collisions", "--repeat", str(args.repeat)],
                                 pattern, threads)
        for m in lines:
            if int(m.group(1)) == n:
                table.add(("ours", m.group(2)), float(m.group(3)))
                table.add(("ours best", m.group(2)), float(m.group(6)))
                areas[("ours", m.group(2))] = float(m.group(5))

    def vtk(table, number):
        for step, make in filters.items():
            ms, best, out = time_filter(make, args.repeat, number == 0)
            table.add(("VTK", step), ms)
            table.add(("VTK best", step), best)
            if ("VTK", step) not in areas:
                areas[("VTK", step)] = surface_area(out)

    table = Rounds().run(args.rounds, [ours, vtk])
    # The outer surface: the faster of VTK's two filters for it is the peer.
    faster = min(("vtkDataSetSurfaceFilter", "vtkGeometryFilter"), key=lambda s: table.median(("VTK", s)))
    for side in ("VTK", "VTK best"):
        table.values[(side, "neighbours+surface")] = table.values[(side, faster)]
    areas[("VTK", "neighbours+surface")] = areas[("VTK", faster)]
    table.header("block of %d^3 = %d hexahedra, node field f; %d threads on both sides (VTK %s, %s)" % (
        n, n ** 3, threads, vtk_version(), smp),
        "ms, the median of %d interleaved rounds (ours: each round a fresh process, the median of its %d runs, the "
        "cut and the iso surface after one untimed run; VTK: %d runs a round, each filter run once untimed first); "
        "best: the best single run" % (args.rounds, args.repeat, args.repeat),
        "VTK outer surface: vtkDataSetSurfaceFilter %.2f ms, vtkGeometryFilter %.2f ms" % (
            table.median(("VTK", "vtkDataSetSurfaceFilter")), table.median(("VTK", "vtkGeometryFilter"))))
    print("%-20s %10s %10s %7s %10s %10s %14s %14s" % ("step", "ours ms", "VTK ms", "ratio", "ours best", "VTK best",
                                                       "our area", "VTK area"))
    for step in ("neighbours+surface", "cut plane", "iso surface"):
        o, t = table.median(("ours", step)), table.median(("VTK", step))
        print("%-20s %10s %10s %7s %10s %10s %14s %14s" % (
            step, figure(o), figure(t), ratio(o, t), figure(table.best(("ours best", step))),
            figure(table.best(("VTK best", step))), figure(areas.get(("ours", step)), "%.3f"),
            figure(areas.get(("VTK", step)), "%.3f")))
    return 0


def compare_tools(args, here):
    """vorn_bench_tools's frame tools against the same work through VTK's
    filters on the same grid."""
    bench = find_bench(args, here, "vorn_bench_tools")
    vtk_version()
    from vtkmodules.vtkFiltersCore import vtkContourFilter
    from vtkmodules.vtkFiltersGeneral import vtkClipDataSet
    n, threads = args.n, thread_count(args)
    smp = vtk_threads(threads)
    grid = float_points(make_grid(n))
    # Our levels: 17 steps of a seventeenth of the field's range from its minimum.
    low, high = grid.GetPointData().GetArray("f").GetRange()
    pattern = r"^block(\d+)\s+\d+\s+(.+?)\s+([\d.]+) ms\s+[\d.]+ ns/elem\s+(\d+ \S+\s+\d+ segments)\s+best ([\d.]+) ms"
    steps, made = [], {}

    def ours(table, _):
        # The engine's trace file goes into the folder.
        _, lines = bench_lines([bench, "--largest", str(n ** 3), "--repeat", str(args.repeat)], pattern, threads,
                                 cwd=args.folder)
        for m in lines:
            if int(m.group(1)) == n:
                step = m.group(2)
                if step not in steps:
                    steps.append(step)
                table.add(("ours", step), float(m.group(3)))
                table.add(("ours best", step), float(m.group(5)))
                made[("ours", step)] = re.sub(r"\s+", " ", m.group(4))

    def lines_of(cut):
        def make():
            f = vtkContourFilter()
            f.SetInputData(cut)
            for k in range(17):
                f.SetValue(k, low + k * (high - low) / 17.0)
            return f
        return make

    def clip(data, value, below):
        def make():
            f = vtkClipDataSet()
            f.SetInputData(data)
            f.SetValue(value)
            f.SetInsideOut(below)
            return f
        return make

    def vtk(table, number):
        warm = number == 0
        cut_ms, cut_best, cut = time_filter(lambda: centre_cutter(grid, n), args.repeat, warm)
        lines_ms, lines_best, contour = time_filter(lines_of(cut), args.repeat, warm)
        iso_ms, iso_best, surface = time_filter(lambda: iso_contour(grid, 1.2), args.repeat, warm)
        above_ms, above_best, above = time_filter(clip(grid, 1.0, False), args.repeat, warm)
        below_ms, below_best, volume = time_filter(clip(above, 1.4, True), args.repeat, warm)
        for step, ms, best, what in (
                ("cut plane + contours", cut_ms + lines_ms, cut_best + lines_best,
                 "%d polygons, %d segments" % (cut.GetNumberOfCells(), contour.GetNumberOfCells())),
                ("iso surface", iso_ms, iso_best, "%d polygons" % surface.GetNumberOfCells()),
                ("iso volume", above_ms + below_ms, above_best + below_best,
                 "%d cells" % volume.GetNumberOfCells())):
            table.add(("VTK", step), ms)
            table.add(("VTK best", step), best)
            made[("VTK", step)] = what
        table.add(("VTK", "cutter"), cut_ms)
        table.add(("VTK", "lines"), lines_ms)
        table.add(("VTK", "clip above"), above_ms)
        table.add(("VTK", "clip below"), below_ms)

    table = Rounds().run(args.rounds, [ours, vtk])
    table.header("block of %d^3 = %d hexahedra, node field f; %d threads on both sides (VTK %s, %s)" % (
        n, n ** 3, threads, vtk_version(), smp),
        "ms, the median of %d interleaved rounds (ours: each round a fresh process, the median of its %d runs after "
        "one untimed run, the first cut surface one cold run; VTK: %d runs a round, each filter run once untimed "
        "first); best: the best single run; VTK has no peer for the cut surface and the grid" % (
            args.rounds, args.repeat, args.repeat),
        "VTK parts: cutter %.1f ms, lines %.1f ms; clips %.1f + %.1f ms" % tuple(
            table.median(("VTK", s)) for s in ("cutter", "lines", "clip above", "clip below")))
    print("%-22s %10s %10s %7s %10s %10s %12s  %s" % ("step", "ours ms", "VTK ms", "ratio", "ours best", "VTK best",
                                                    "VTK ns/elem", "made: ours; VTK"))
    for step in steps:
        o, t = table.median(("ours", step)), table.median(("VTK", step))
        print("%-22s %10s %10s %7s %10s %10s %12s  %s; %s" % (
            step, figure(o), figure(t), ratio(o, t), figure(table.best(("ours best", step))),
            figure(table.best(("VTK best", step))), figure(t * 1e6 / n ** 3 if t else None, "%.1f"),
            made.get(("ours", step), "-"), made.get(("VTK", step), "-")))
    return 0


def compare_particles(args, here):
    """vorn_bench_particles's methods against vtkStreamTracer through the same
    grid, field and seeds."""
    bench = find_bench(args, here, "vorn_bench_particles")
    vtk_version()
    from vtkmodules.vtkCommonCore import vtkPoints
    from vtkmodules.vtkCommonDataModel import vtkPolyData
    from vtkmodules.vtkFiltersFlowPaths import vtkStreamTracer
    n, threads = args.n, thread_count(args)
    smp = vtk_threads(threads)
    w = 2.0 * 3.1415927 / n
    grid = float_points(make_grid(
        n, "(1 + 0.25*sin(%r*y))*iHat + 0.25*sin(%r*z)*jHat + 0.25*sin(%r*x)*kHat" % (w, w, w), "velocity"))
    points = vtkPoints()
    for a in range(args.seeds):
        for b in range(args.seeds):
            points.InsertNextPoint(0.5, 0.5 + (n - 1) * (a + 0.5) / args.seeds,
                                   0.5 + (n - 1) * (b + 0.5) / args.seeds)
    seed_data = vtkPolyData()
    seed_data.SetPoints(points)

    def tracer(order, step):
        def make():
            f = vtkStreamTracer()
            f.SetInputData(grid)
            f.SetSourceData(seed_data)
            f.SetIntegrationDirectionToForward()
            f.SetIntegratorType(0 if order == 2 else 1)
            f.SetIntegrationStepUnit(2)  # cell length
            f.SetInitialIntegrationStep(step)
            f.SetMaximumPropagation(4.0 * n)
            f.SetMaximumNumberOfSteps(200000)
            return f
        return make

    tracers = {"VTK RK2, 0.5 cell": tracer(2, 0.5), "VTK RK4, 0.5 cell": tracer(4, 0.5),
               "VTK RK4, 0.05 cell": tracer(4, 0.05)}
    pattern = r"^block(\d+)\s+\d+\s+(basic|element-step|massed|neighbours)\s+(?:(\d+)\s+)?([\d.]+)"
    methods, made = [], {}
    first = []

    def ours(table, _):
        _, lines = bench_lines([bench, str(n ** 3), "--seeds", str(args.seeds)], pattern, threads)
        for m in lines:
            if int(m.group(1)) == n:
                if m.group(2) not in methods:
                    methods.append(m.group(2))
                table.add(("ours", m.group(2)), float(m.group(4)))
                made[m.group(2)] = int(m.group(3) or 0)

    def vtk(table, number):
        if number == 0:  # the first run of a fresh grid builds its cell locator: shown, not counted
            f = next(iter(tracers.values()))()
            t0 = time.perf_counter()
            f.Update()
            first.append((time.perf_counter() - t0) * 1e3)
        for name, make in tracers.items():
            ms, best, out = time_filter(make, args.repeat, number == 0)
            table.add(("VTK", name), ms)
            table.add(("VTK best", name), best)
            made[name] = out.GetNumberOfPoints()

    table = Rounds().run(args.rounds, [ours, vtk])
    table.header("block of %d^3 = %d hexahedra, %d seeds; %d threads on both sides (VTK %s, %s)" % (
        n, n ** 3, args.seeds ** 2, threads, vtk_version(), smp),
        "ms, the median of %d interleaved rounds (ours: each round a fresh process, every method once untimed, then "
        "once timed; VTK: %d runs a round, each tracer run once untimed first); best: the best single run" % (
            args.rounds, args.repeat),
        "VTK's first run on the fresh grid (builds its cell locator, not counted): %.1f ms" % first[0])
    print("%-22s %10s %10s %10s %12s" % ("method", "points", "ms", "best ms", "points/s"))
    for name in [m for m in methods if m != "neighbours"] + list(tracers):
        key = ("VTK" if name in tracers else "ours", name)
        ms = table.median(key)
        best = table.best(("VTK best", name)) if name in tracers else table.best(key)
        print("%-22s %10d %10s %10s %12s" % (name, made.get(name, 0), figure(ms, "%.1f"), figure(best, "%.1f"),
                                             figure(made.get(name, 0) / ms * 1e3 if ms else None, "%.0f")))
    if "neighbours" in methods:
        print("ours: the neighbour table %.1f ms (built once per block, apart from the traces)" %
              table.median(("ours", "neighbours")))
    return 0


def compare_tubes(args, here):
    """vorn_bench_tracedraw's tubes against vtkTubeFilter around the same
    polylines."""
    bench = find_bench(args, here, "vorn_bench_tracedraw")
    vtk_version()
    import math
    from vtkmodules.vtkCommonCore import vtkPoints
    from vtkmodules.vtkCommonDataModel import vtkCellArray, vtkPolyData
    from vtkmodules.vtkFiltersCore import vtkTubeFilter
    threads = thread_count(args)
    smp = vtk_threads(threads)
    lines = []
    for i in range(args.traces):
        pts = vtkPoints()
        pts.SetDataTypeToFloat()  # as ours
        pts.SetNumberOfPoints(args.points)
        for k in range(args.points):
            s = k / (args.points - 1)
            a = 2.0 * math.pi * 10.0 * s + i
            pts.SetPoint(k, 10.0 * s, i % 10 + 0.4 * math.sin(a), i // 10 + 0.4 * math.cos(a))
        cells = vtkCellArray()
        cells.InsertNextCell(args.points)
        for k in range(args.points):
            cells.InsertCellPoint(k)
        line = vtkPolyData()
        line.SetPoints(pts)
        line.SetLines(cells)
        lines.append(line)
    rows = ("tubes, fresh memory", "ribbons", "tubes again")
    made = {}

    def ours(table, _):
        _, found = bench_lines([bench, str(args.traces), str(args.points), "--no-draw"],
                               r"^(tubes \(12 segments\)|ribbons)\s+([\d.]+)\s+(\d+)", threads)
        for row, m in zip(rows, found):
            table.add(("ours", row), float(m.group(2)))
            made[row] = int(m.group(3))

    def tube_pass():
        t0 = time.perf_counter()
        points = 0
        for line in lines:
            tube = vtkTubeFilter()
            tube.SetInputData(line)
            tube.SetRadius(0.05)
            tube.SetNumberOfSides(12)
            tube.CappingOn()
            tube.Update()
            points += tube.GetOutput().GetNumberOfPoints()
        return (time.perf_counter() - t0) * 1e3 / args.traces, points

    def vtk(table, number):
        if number == 0:
            tube_pass()  # untimed: VTK's first runs and first touches
        times = []
        for _ in range(args.repeat):
            ms, made["VTK"] = tube_pass()
            times.append(ms)
        table.add(("VTK", "tubes"), median(times))
        table.add(("VTK best", "tubes"), min(times))

    table = Rounds().run(args.rounds, [ours, vtk])
    vtk_ms = table.median(("VTK", "tubes"))
    table.header("%d traces of %d points, 12 sides, radius 0.05; %d threads on both sides (VTK %s, %s)" % (
        args.traces, args.points, threads, vtk_version(), smp),
        "ms per trace, the median of %d interleaved rounds (ours: each round a fresh process, tubes into fresh "
        "memory, ribbons, tubes again into memory given back; VTK vtkTubeFilter, capped: %d passes a round after one "
        "untimed pass); best: the best round (ours) or pass (VTK)" % (args.rounds, args.repeat))
    print("%-22s %10s %10s %10s %12s" % ("work", "ms/trace", "best", "ours/VTK", "vertices"))
    for row in rows:
        o = table.median(("ours", row))
        print("%-22s %10s %10s %10s %12d" % (row, figure(o), figure(table.best(("ours", row))),
                                             ratio(o, vtk_ms) if row.startswith("tubes") else "-", made.get(row, 0)))
    print("%-22s %10s %10s %10s %12d" % ("VTK vtkTubeFilter", figure(vtk_ms), figure(table.best(("VTK best", "tubes"))),
                                         "-", made.get("VTK", 0)))
    return 0


VTK_CUT = r"""
import sys, time
sys.path.insert(0, sys.argv[1])
import compare_vtk
threads, repeat = int(sys.argv[2]), int(sys.argv[3])
smp = compare_vtk.vtk_threads(threads)
for n in (22, 46, 100):
    grid = compare_vtk.float_points(compare_vtk.make_grid(n))
    ms, best, out = compare_vtk.time_filter(lambda: compare_vtk.centre_cutter(grid, n), repeat, True)
    print("%d %.4f %.4f %d %s" % (n, ms, best, out.GetNumberOfCells(), smp.replace(" ", "_")))
"""


def compare_cut(args, here):
    bench = find_bench(args, here, "vorn_bench_model")
    threads = [int(t) for t in args.thread_list.split(",")]
    made, smp = {}, {}
    pattern = r"^block(\d+)\s+\d+\s+cut plane, (\d+) threads\s+([\d.]+) ms .*?(\d+) polygons.*best ([\d.]+) ms"

    def ours(program, side):
        def turn(table, _):
            _, lines = bench_lines([program, "--cut-threads", args.thread_list, "--repeat", str(args.repeat)],
                                   pattern, max(threads))
            for m in lines:
                key = (int(m.group(1)), int(m.group(2)))
                table.add((side,) + key, float(m.group(3)))
                table.add((side + " best",) + key, float(m.group(5)))
                made[key] = m.group(4)
        return turn

    def vtk(count):
        def turn(table, _):
            out = subprocess.run([sys.executable, "-c", VTK_CUT, here, str(count), str(args.repeat)], check=True,
                                 capture_output=True, text=True).stdout
            for line in out.splitlines():
                n, ms, best, cells, smp[count] = line.split()
                table.add(("VTK", int(n), count), float(ms))
                table.add(("VTK best", int(n), count), float(best))
                made[(int(n), count)] = "%s / %s" % (made.get((int(n), count), "?"), cells)
        return turn

    turns = ([ours(args.before, "before")] if args.before else []) + [ours(bench, "ours")] + [vtk(t) for t in threads]
    table = Rounds().run(args.rounds, turns)
    table.header("cut plane through the centre, normal (0.3, 0.4, 1), node field carried; VTK %s vtkCutter "
                 "(%s, its threads set to each count)" % (
        vtk_version(), smp[threads[0]].replace("_", " ").split(",")[0] if smp else "SMP ?"),
        "ms, the median of %d interleaved rounds (ours: each round a fresh process, the thread counts taking turns, "
        "the median of its %d runs after one untimed run; VTK: a fresh process per thread count and round, the "
        "median of %d runs after one untimed run); best: the best single run" % (args.rounds, args.repeat,
                                                                                  args.repeat))
    print("%-10s %8s %10s %10s %10s %7s %12s %12s %19s  %s" % (
        "cells", "threads", "before ms", "ours ms", "VTK ms", "ratio", "ours gain", "VTK gain", "best ours / VTK",
        "polygons ours / VTK"))
    for n in (22, 46, 100):
        for t in threads:
            o, v, b = (table.median((side, n, t)) for side in ("ours", "VTK", "before"))
            o1, v1 = table.median(("ours", n, threads[0])), table.median(("VTK", n, threads[0]))
            print("%-10d %8d %10s %10s %10s %7s %12s %12s %19s  %s" % (
                n ** 3, t, figure(b), figure(o), figure(v), ratio(o, v), ratio(o1, o), ratio(v1, v),
                "%s / %s" % (figure(table.best(("ours best", n, t))), figure(table.best(("VTK best", n, t)))),
                made.get((n, t), "-")))
    return 0


VTK_OPEN = r"""
import os, sys, time
from vtkmodules.vtkCommonCore import vtkSMPTools
from vtkmodules.vtkIOXML import vtkXMLUnstructuredGridReader
from vtkmodules.vtkFiltersGeometry import vtkDataSetSurfaceFilter, vtkGeometryFilter
surfaces = {"vtkGeometryFilter": vtkGeometryFilter, "vtkDataSetSurfaceFilter": vtkDataSetSurfaceFilter}


def run(path, name):
    reader = vtkXMLUnstructuredGridReader()
    reader.SetFileName(path)
    surface = surfaces[name]()
    surface.SetInputConnection(reader.GetOutputPort())
    surface.Update()
    return surface.GetOutput()


# run() of the file named on the command line, and its time in ms.
def timed_run(name):
    t0 = time.perf_counter()
    out = run(sys.argv[1], name)
    return out, (time.perf_counter() - t0) * 1e3


# Its own peak helpers, not compare_vtk.py's: importing that module would
# add its imports to the resident set VTK's peak is taken from.
def peak_mb():
    return [float(l.split()[1]) for l in open("/proc/self/status") if l.startswith("VmHWM:")][0] / 1024.0


def new_peak():
    try:
        with open("/proc/self/clear_refs", "w") as refs:
            refs.write("5")
    except OSError:
        pass


# VTK's threads as ours; each surface filter once untimed (VTK's first
# pipeline runs, the file's pages), then each timed from a new resident peak:
# the faster is printed, and beside it the process's first run (the first
# filter's), which meets what our first open in a fresh process meets.
vtkSMPTools.Initialize(int(os.environ["VORN_THREADS"]))
names = sys.argv[2].split(",")
first_ms = None
for name in names:
    out, ms = timed_run(name)
    first_ms = ms if first_ms is None else first_ms
    del out
best = None
for name in names:
    new_peak()
    out, ms = timed_run(name)
    assert out.GetPointData().GetArray("f") is not None and out.GetNumberOfCells() > 0
    figure = (ms, peak_mb(), out.GetNumberOfCells(), name)
    del out
    best = figure if best is None or figure[0] < best[0] else best
print("%.1f %.0f %d %s first %.1f" % (best + (first_ms,)))
"""


def write_vtu(n, path):
    """The block with the node field f and displacements d as .vtu, points,
    f and d as 32-bit reals (as our document holds them)."""
    from vtkmodules.vtkFiltersCore import vtkArrayCalculator
    calc = vtkArrayCalculator()
    calc.SetInputData(float_points(make_grid(n)))
    calc.SetAttributeTypeToPointData()
    calc.AddCoordinateScalarVariable("coordsX", 0)
    calc.AddCoordinateScalarVariable("coordsZ", 2)
    calc.SetFunction("0.001*coordsZ*iHat + 0.002*coordsX*kHat")
    calc.SetResultArrayName("d")
    calc.SetResultArrayType(10)  # float
    calc.Update()
    vtu_writer(calc.GetOutput(), path, None).Write()


def run_output(cmd, threads):
    return subprocess.run(cmd, check=True, capture_output=True, text=True, env=side_env(threads)).stdout.strip()


def figures_of(cmd, out, pattern):
    """(ms, peak MB[, name[, more figures]]) of the command's output `out`."""
    m = re.search(pattern, out)
    if not m:
        sys.exit("unexpected output of %s: %s" % (cmd[0], out))
    return (float(m.group(1)), float(m.group(2)), m.group(3) if m.lastindex >= 3 else "") + tuple(
        float(g) for g in m.groups()[3:])


def compare_open(args, here):
    bench = find_bench(args, here, "vorn_bench_open")
    # Ours first opened untimed and then timed in the same process, as VTK's
    # side is timed: the first open's figures ("cold") are the table's, the
    # second's ("warm") stand beside them.
    ours_pattern = r"cold total ([\d.]+) ms\s+cold peak ([\d.]+) MB"
    warm_pattern = r" total ([\d.]+) ms\s+peak ([\d.]+) MB"
    vtk_pattern = r"^([\d.]+) ([\d.]+) \d+ (\w+) first ([\d.]+)"
    sizes = [int(v) for v in args.sizes.split(",")]
    many = dict((int(a), int(b)) for a, b in (item.split(":") for item in args.many_steps.split(",") if item))
    threads = thread_count(args)
    print_command()
    print("open to the first fringed state; ours: document open, the fringe's range over every step, state 1 "
          "(scalar and displacements), fresh process each, its first open timed (ours ms, ours MB) and then a "
          "second in the same process (warm ms); VTK %s: .vtu read (32-bit points and fields) + the "
          "faster of %s, fresh process each, timed after one untimed run, and that process's first run "
          "(the first filter's) beside our first open (VTK 1st, ratio ours ms / VTK 1st); medians of %d "
          "interleaved turns; "
          "drawing left out on both sides; threads %d on both sides (VTK's SMP threads, our readers' "
          "VORN_THREADS)" % (vtk_version(), args.surface, args.repeat, threads))
    print("%-10s %6s %-6s %10s %10s %7s %10s %10s %7s %10s %7s %10s %7s %9s %9s  %s" % (
        "cells", "steps", "form", "ours ms", "VTK ms", "ratio", "ours MB", "VTK MB", "ratio", "warm ms", "ratio",
        "VTK 1st", "ratio", "ms/1 step", "MB/1 step", "load (1 min) before, after"))
    for n in sizes:
        vtu = os.path.join(args.folder, "vorn_open_%d.vtu" % n)
        write_vtu(n, vtu)
        rafs = []
        for steps in sorted({1, many.get(n, 1)}):
            for form in ("text", "binary"):
                raf = os.path.join(args.folder, "vorn_open_%d_%d_%s.raf" % (n, steps, form))
                subprocess.run([bench, "--write"] + (["--binary"] if form == "binary" else []) +
                               [str(n), str(steps), raf], check=True)
                rafs.append(((steps, form), raf))
        # VTK's read and ours take turns, so that a change of the machine's
        # load meets both sides alike; each side's figure is its median.
        load_before = os.getloadavg()[0]
        theirs = []
        ours = {}
        for _ in range(args.repeat):
            cmd = [sys.executable, "-c", VTK_OPEN, vtu, args.surface]
            theirs.append(figures_of(cmd, run_output(cmd, threads), vtk_pattern))
            for key, raf in rafs:
                cmd = [bench, "--warm", raf]
                out = run_output(cmd, threads)
                cold, warm = figures_of(cmd, out, ours_pattern), figures_of(cmd, out, warm_pattern)
                ours.setdefault(key, []).append((cold[0], cold[1], warm[0]))
        load_after = os.getloadavg()[0]
        os.remove(vtu)
        vtk_ms, vtk_mb = median([t[0] for t in theirs]), median([t[1] for t in theirs])
        vtk_first_ms = median([t[3] for t in theirs])
        filters = sorted({t[2] for t in theirs})
        figures = {}
        for key, raf in rafs:
            os.remove(raf)
            figures[key] = tuple(median([o[k] for o in ours[key]]) for k in range(3))
        for (steps, form), _ in rafs:
            ms, mb, warm_ms = figures[(steps, form)]
            one = figures[(1, form)]
            print("%-10d %6d %-6s %10.1f %10.1f %7.2f %10.0f %10.0f %7.2f %10.1f %7.2f %10.1f %7.2f %9.2f %9.2f  "
                  "%.1f, %.1f" % (
                      n ** 3, steps, form, ms, vtk_ms, ms / vtk_ms, mb, vtk_mb, mb / vtk_mb, warm_ms, warm_ms / vtk_ms,
                      vtk_first_ms, ms / vtk_first_ms, ms / one[0], mb / one[1], load_before, load_after))
        print("%-10d VTK's faster surface filter: %s" % (n ** 3, " / ".join(filters)))
    return 0


VTK_VIEWER = r"""
import sys
from vtkmodules.vtkIOXML import vtkXMLUnstructuredGridReader
from vtkmodules.vtkFiltersGeometry import vtkDataSetSurfaceFilter
from vtkmodules.vtkCommonCore import vtkLookupTable
from vtkmodules.vtkRenderingCore import (vtkActor, vtkPolyDataMapper, vtkRenderer, vtkRenderWindow,
                                         vtkWindowToImageFilter)
from vtkmodules.vtkIOImage import vtkPNGWriter
import vtkmodules.vtkRenderingOpenGL2  # noqa: F401 (the OpenGL back end)
path, picture, width, height = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
reader = vtkXMLUnstructuredGridReader()
reader.SetFileName(path)
surface = vtkDataSetSurfaceFilter()
surface.SetInputConnection(reader.GetOutputPort())
surface.Update()
low, high = surface.GetOutput().GetPointData().GetArray("f").GetRange()
table = vtkLookupTable()
table.SetHueRange(0.667, 0.0)
table.SetTableRange(low, high)
table.Build()
mapper = vtkPolyDataMapper()
mapper.SetInputConnection(surface.GetOutputPort())
mapper.SetScalarModeToUsePointFieldData()
mapper.SelectColorArray("f")
mapper.SetLookupTable(table)
mapper.SetScalarRange(low, high)
mapper.ScalarVisibilityOn()
actor = vtkActor()
actor.SetMapper(mapper)
renderer = vtkRenderer()
renderer.AddActor(actor)
renderer.SetBackground(1.0, 1.0, 1.0)
window = vtkRenderWindow()
# No multisampling (VTK's default is 8 samples), as our contexts.
window.SetMultiSamples(0)
window.SetSize(width, height)
window.AddRenderer(renderer)
window.Render()
grab = vtkWindowToImageFilter()
grab.SetInput(window)
writer = vtkPNGWriter()
writer.SetFileName(picture)
writer.SetInputConnection(grab.GetOutputPort())
writer.Write()
"""


class XImage(ctypes.Structure):
    """The leading fields of Xlib's XImage (the ones read here)."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class XClientMessageEvent(ctypes.Structure):
    """Xlib's XClientMessageEvent, padded to the size of an XEvent."""
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]


class PrivateDisplay:
    """A private Xvfb of 1280 x 1024 x 24 (the end-to-end tests' screen) for
    the programs of a table; the X calls below reach it through libX11 by
    ctypes (grabbing a screen area, finding a top-level window by its title,
    asking a window to close as its close button does)."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                                        "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,),
                                       stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as number:
            self.name = ":" + number.readline().strip()
        if self.name == ":":
            sys.exit("Xvfb did not start")
        x = ctypes.CDLL(ctypes.util.find_library("X11"))
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XGetImage.restype = ctypes.POINTER(XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x = x
        self.display = x.XOpenDisplay(self.name.encode())
        if not self.display:
            sys.exit("cannot reach the private X server %s" % self.name)
        self.root = x.XDefaultRootWindow(self.display)

    def close(self):
        self.x.XCloseDisplay(self.display)
        self.server.terminate()
        self.server.wait()

    def grab(self, left, top, width, height):
        """The screen area's pixels as 32-bit BGRX rows (width * 4 bytes each)."""
        image = self.x.XGetImage(self.display, self.root, left, top, width, height, 0xffffffff, 2)  # ZPixmap
        if not image:
            return None
        im = image.contents
        if im.bits_per_pixel != 32:
            sys.exit("the private X server gave %d bits per pixel" % im.bits_per_pixel)
        data = ctypes.string_at(im.data, im.bytes_per_line * height)
        self.x.XFree(im.data)
        self.x.XFree(image)
        if im.bytes_per_line != width * 4:
            data = b"".join(data[r * im.bytes_per_line:r * im.bytes_per_line + width * 4] for r in range(height))
        return data

    def find_window(self, title_part):
        """The top-level window whose title holds the text, or 0."""
        root, parent, children, count = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.POINTER(ctypes.c_ulong)(), \
            ctypes.c_uint()
        if not self.x.XQueryTree(self.display, self.root, ctypes.byref(root), ctypes.byref(parent),
                                 ctypes.byref(children), ctypes.byref(count)):
            return 0
        found = 0
        for i in range(count.value):
            name = ctypes.c_char_p()
            if self.x.XFetchName(self.display, children[i], ctypes.byref(name)) and name.value:
                if title_part in name.value:
                    found = children[i]
                self.x.XFree(name)
            if found:
                break
        if children:
            self.x.XFree(children)
        return found

    def ask_to_close(self, window):
        """Sends the window WM_DELETE_WINDOW, as its close button does."""
        event = XClientMessageEvent(type=33, window=window, format=32)  # ClientMessage
        event.message_type = self.x.XInternAtom(self.display, b"WM_PROTOCOLS", 0)
        event.data[0] = self.x.XInternAtom(self.display, b"WM_DELETE_WINDOW", 0)
        self.x.XSendEvent(self.display, window, 0, 0, ctypes.byref(event))
        self.x.XFlush(self.display)


# Bytes of a channel at or above 160, and at or below 80: a pixel with one of
# each is a saturated colour (the fringe's blues, greens, yellows and reds on
# a lit face), where greys, white and black have neither mix.
BRIGHT = bytes(1 if v >= 160 else 0 for v in range(256))
DARK = bytes(1 if v <= 80 else 0 for v in range(256))


def saturated_pixels(data, stride):
    """The saturated colour pixels of packed pixels of stride bytes whose first
    three bytes are the colour channels (in either order)."""
    bright = dark = 0
    for channel in range(3):
        values = data[channel::stride]
        bright |= int.from_bytes(values.translate(BRIGHT), "little")
        dark |= int.from_bytes(values.translate(DARK), "little")
    return (bright & dark).bit_count()


def png_saturated_share(path):
    """The share of saturated colour pixels in a PNG file, read by VTK."""
    from vtkmodules.vtkIOImage import vtkPNGReader
    reader = vtkPNGReader()
    reader.SetFileName(path)
    reader.Update()
    image = reader.GetOutput()
    pixels = image.GetNumberOfPoints()
    scalars = image.GetPointData().GetScalars()
    if not pixels or scalars is None or scalars.GetNumberOfComponents() < 3:
        return 0.0
    return saturated_pixels(bytes(memoryview(scalars)), scalars.GetNumberOfComponents()) / pixels


def write_png(path, width, height, bgrx):
    """Writes 32-bit BGRX rows as an RGB PNG file."""
    import struct
    import zlib
    rgb = bytearray(width * height * 3)
    rgb[0::3], rgb[1::3], rgb[2::3] = bgrx[2::4], bgrx[1::4], bgrx[0::4]
    rows = b"".join(b"\0" + bytes(rgb[y * width * 3:(y + 1) * width * 3]) for y in range(height))

    def chunk(tag, body):
        return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body) & 0xffffffff)
    with open(path, "wb") as png:
        png.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                  chunk(b"IDAT", zlib.compress(rows, 1)) + chunk(b"IEND", b""))


# A picture shows the fringe when this share of its pixels are saturated
# colours: the block's fringed faces fill more than it at every size, the
# legend, the navigation cube and the info box together far less.
FRINGE_SHARE = 0.10


def view_rectangle(display, title_part):
    """The view's screen rectangle (left, top, width, height) in the program's
    window titled with the text: its largest child window on the screen."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env=dict(os.environ, DISPLAY=display.name),
                          check=True, capture_output=True, text=True).stdout
    best = None
    for line in tree.splitlines():
        m = re.search(r"(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$", line)
        if not m or '("vorn"' not in line or title_part in line:
            continue
        width, height, left, top = (int(v) for v in m.groups())
        if left >= 0 and top >= 0 and (best is None or width * height > best[2] * best[3]):
            best = (left, top, width, height)
    if best is None:
        sys.exit("no view window of the program was found")
    return best


def run_vorn(vorn, script, raf, env, display, rectangle, log):
    """One run of the program with the start-up script: from its start until
    the view's picture (in the rectangle; when none is given, found on the screen) shows the fringe,
    then its main window is asked to close as by its close button; until it
    has ended. Returns (ms to its end, peak MB, ms to the fringe seen, the
    picture as BGRX bytes, the view's rectangle)."""
    title = os.path.basename(raf).encode()
    with open(log, "w") as out:
        start = time.perf_counter()
        child = subprocess.Popen([vorn, script], env=env, stdout=out, stderr=subprocess.STDOUT)
        picture, seen = None, 0.0
        while picture is None:
            pid, status, usage = os.wait4(child.pid, os.WNOHANG)
            if pid:
                sys.exit("%s ended with status %d before its fringe was seen (%s)" % (vorn, status, log))
            if rectangle is None:
                # Not known yet: the fringe's colours on the whole screen
                # (the view is about a third of it) name the view's window.
                screen = display.grab(0, 0, 1280, 1024)
                if screen and saturated_pixels(screen, 4) >= FRINGE_SHARE / 3 * 1280 * 1024:
                    rectangle = view_rectangle(display, os.path.basename(raf))
            if rectangle is not None:
                now = display.grab(*rectangle)
                if now and saturated_pixels(now, 4) >= FRINGE_SHARE * rectangle[2] * rectangle[3]:
                    seen, picture = time.perf_counter(), now
            if picture is not None:
                break
            if time.perf_counter() - start > 300:
                child.kill()
                os.wait4(child.pid, 0)
                sys.exit("no fringe was seen in %s's window within 300 s (%s)" % (vorn, log))
            time.sleep(0.005)
        window = 0
        while not window:
            window = display.find_window(title)
        display.ask_to_close(window)
        pid, status, usage = os.wait4(child.pid, 0)
        end = time.perf_counter()
    if status:
        sys.exit("%s ended with status %d (%s)" % (vorn, status, log))
    return (end - start) * 1e3, usage.ru_maxrss / 1024.0, (seen - start) * 1e3, picture, rectangle


def run_vtk_viewer(vtu, picture, size, env):
    """One run of the minimal VTK viewer: (ms from its start to its end, peak
    MB); its picture must show the fringe."""
    start = time.perf_counter()
    child = subprocess.Popen([sys.executable, "-c", VTK_VIEWER, vtu, picture, str(size[0]), str(size[1])], env=env)
    pid, status, usage = os.wait4(child.pid, 0)
    end = time.perf_counter()
    if status:
        sys.exit("VTK's viewer ended with status %d" % status)
    share = png_saturated_share(picture)
    if share < FRINGE_SHARE:
        sys.exit("VTK's picture %s shows no fringe (%.1f %% saturated pixels)" % (picture, 100 * share))
    return (end - start) * 1e3, usage.ru_maxrss / 1024.0


def compare_program(args, here):
    bench = find_bench(args, here, "vorn_bench_open")
    if not args.vorn or not os.path.exists(args.vorn):
        sys.exit("give the release program with --vorn (e.g. build/run/src/app/vorn)")
    if args.lp_threads:
        os.environ["LP_NUM_THREADS"] = str(args.lp_threads)
    sizes = [int(v) for v in args.sizes.split(",")]
    display = PrivateDisplay()
    config = tempfile.mkdtemp(prefix="vorn_program_", dir=args.folder)
    env = dict(os.environ, DISPLAY=display.name, LIBGL_ALWAYS_SOFTWARE="1", QT_QPA_PLATFORM="xcb",
               XDG_CONFIG_HOME=config)
    print_command()
    print("start to exit of the whole program: ours: vorn with a start-up script (open, results fringe GLOBAL, NODE, "
          "f), its view grabbed from the screen until the fringe shows, then closed by its close button; VTK %s: a "
          "minimal viewer (.vtu reader, vtkDataSetSurfaceFilter, mapper colouring f through a lookup table over its "
          "range, on-screen window of our view's size, Render, window to PNG, exit); both on private Xvfb %s, "
          "LIBGL_ALWAYS_SOFTWARE=1, LP_NUM_THREADS=%s; each warm (one untimed run) first; medians of %d interleaved "
          "rounds; peak = the child's ru_maxrss" % (vtk_version(), display.name,
                                                    os.environ.get("LP_NUM_THREADS", "(unset)"), args.repeat))
    print("%s before" % load_text())
    print("%-10s %-6s %10s %10s %7s %10s %10s %7s %12s  %s" % (
        "cells", "form", "ours ms", "VTK ms", "ratio", "ours MB", "VTK MB", "ratio", "ours fringe", "load (1 min) "
        "before, after; ms from start to exit, ours fringe: ms from start to the fringe seen"))
    try:
        for n in sizes:
            vtu = os.path.join(args.folder, "vorn_program_%d.vtu" % n)
            write_vtu(n, vtu)
            runs = []
            for form in ("binary", "text"):
                raf = os.path.join(args.folder, "vorn_program_%d_%s.raf" % (n, form))
                subprocess.run([bench, "--write"] + (["--binary"] if form == "binary" else []) + [str(n), "1", raf],
                               check=True)
                script = os.path.join(args.folder, "vorn_program_%d_%s.pff" % (n, form))
                with open(script, "w") as text:
                    text.write("open %s\nresults fringe GLOBAL, NODE, f\n" % raf)
                runs.append((form, raf, script))
            log = os.path.join(args.folder, "vorn_program.log")
            vtk_picture = os.path.join(args.folder, "vorn_program_%d_vtk.png" % n)
            # Warm runs, untimed: the files' pages, the fonts, the settings
            # (the first run of a new settings folder lays the window out
            # anew); each finds the view's rectangle on the whole screen, and
            # the last one's holds for the timed runs.
            for form, raf, script in runs:
                rectangle = run_vorn(args.vorn, script, raf, env, display, None, log)[4]
            size = rectangle[2:]
            run_vtk_viewer(vtu, vtk_picture, size, env)
            load_before = os.getloadavg()[0]
            ours, theirs = {}, []
            for _ in range(args.repeat):
                theirs.append(run_vtk_viewer(vtu, vtk_picture, size, env))
                for form, raf, script in runs:
                    ours.setdefault(form, []).append(run_vorn(args.vorn, script, raf, env, display, rectangle, log))
            load_after = os.getloadavg()[0]
            vtk_ms, vtk_mb = median([t[0] for t in theirs]), median([t[1] for t in theirs])
            shares = []
            for form, raf, script in runs:
                figures = ours[form]
                ms, mb, fringe = (median([f[i] for f in figures]) for i in range(3))
                last = figures[-1]
                picture = os.path.join(args.folder, "vorn_program_%d_%s.png" % (n, form))
                write_png(picture, last[4][2], last[4][3], last[3])
                shares.append("%s %.0f %%" % (form, 100 * png_saturated_share(picture)))
                print("%-10d %-6s %10.1f %10.1f %7.2f %10.0f %10.0f %7.2f %12.1f  %.1f, %.1f" % (
                    n ** 3, form, ms, vtk_ms, ms / vtk_ms, mb, vtk_mb, mb / vtk_mb, fringe, load_before, load_after))
                os.remove(raf)
                os.remove(script)
            print("%-10d pictures of %d x %d in %s (vorn_program_%d_*.png), saturated pixels: VTK %.0f %%, %s" % (
                n ** 3, size[0], size[1], args.folder, n, 100 * png_saturated_share(vtk_picture), ", ".join(shares)))
            os.remove(vtu)
    finally:
        display.close()
        shutil.rmtree(config, ignore_errors=True)
    print("%s after" % load_text())
    return 0


VTK_DRAW = r"""
import math, sys, time
from vtkmodules.vtkCommonCore import vtkFloatArray, vtkIdTypeArray, vtkLookupTable, vtkPoints
from vtkmodules.vtkCommonDataModel import vtkCellArray, vtkPolyData
from vtkmodules.vtkFiltersCore import vtkPolyDataNormals
from vtkmodules.vtkRenderingCore import vtkActor, vtkPolyDataMapper, vtkRenderer, vtkRenderWindow
import vtkmodules.vtkRenderingOpenGL2  # noqa: F401 (the OpenGL back end)
n = int(sys.argv[1])
columns = 1
while columns * columns * 2 < n:
    columns += 1
# The surface of vorn_bench_partdraw's lit rows, node for node and triangle
# for triangle: the grid over [0, 1] x [0, 1] raised to CurvedHeight, two
# triangles (a, b, c) and (a, c, d) per cell, the node's y as its scalar;
# floats throughout, as ours.
def height(x, y):
    return (0.25 * (x - 0.5) * (y - 0.5) * 4.0 +
            0.05 * math.sin(6.2831853 * x) * math.sin(6.2831853 * y))
points = vtkPoints()
points.SetDataTypeToFloat()
points.SetNumberOfPoints((columns + 1) ** 2)
scalars = vtkFloatArray()
scalars.SetName("y")
scalars.SetNumberOfValues((columns + 1) ** 2)
k = 0
for j in range(columns + 1):
    y = j / columns
    for i in range(columns + 1):
        x = i / columns
        points.SetPoint(k, x, y, height(x, y))
        scalars.SetValue(k, y)
        k += 1
connectivity = vtkIdTypeArray()
connectivity.SetNumberOfValues(6 * columns * columns)
offsets = vtkIdTypeArray()
offsets.SetNumberOfValues(2 * columns * columns + 1)
c = 0
for q in range(columns * columns):
    a = (q // columns) * (columns + 1) + q % columns
    for v in (a, a + 1, a + columns + 2, a, a + columns + 2, a + columns + 1):
        connectivity.SetValue(c, v)
        c += 1
for t in range(2 * columns * columns + 1):
    offsets.SetValue(t, 3 * t)
cells = vtkCellArray()
cells.SetData(offsets, connectivity)
mesh = vtkPolyData()
mesh.SetPoints(points)
mesh.SetPolys(cells)
mesh.GetPointData().SetScalars(scalars)
# Smooth node normals (floats), made once before drawing as ours are; the
# mapper then gets a finished data set: no pipeline runs while frames are timed.
normals = vtkPolyDataNormals()
normals.SetInputData(mesh)
normals.SplittingOff()
normals.ConsistencyOff()
normals.ComputeCellNormalsOff()
normals.Update()
surface = vtkPolyData()
surface.ShallowCopy(normals.GetOutput())
# Blue at 0 to red at 1, as the result legend.
table = vtkLookupTable()
table.SetHueRange(0.6667, 0.0)
table.Build()
mapper = vtkPolyDataMapper()
mapper.SetInputData(surface)
mapper.SetLookupTable(table)
mapper.SetScalarRange(0, 1)
mapper.InterpolateScalarsBeforeMappingOn()
mapper.StaticOn()
actor = vtkActor()
actor.SetMapper(mapper)
# The view's material and headlight: ambient 0.3, diffuse 0.6, specular 0.4
# with shininess 10; two-sided lighting is the renderer's default.
prop = actor.GetProperty()
prop.SetAmbient(0.3)
prop.SetDiffuse(0.6)
prop.SetSpecular(0.4)
prop.SetSpecularPower(10.0)
renderer = vtkRenderer()
renderer.AddActor(actor)
window = vtkRenderWindow()
window.SetOffScreenRendering(1)
# No multisampling (VTK's default is 8 samples), as our contexts.
window.SetMultiSamples(0)
window.SetSize(1024, 768)
window.AddRenderer(renderer)
camera = renderer.GetActiveCamera()
camera.SetPosition(0.5, -1.0, 1.5)
camera.SetFocalPoint(0.5, 0.5, 0.0)
camera.SetViewUp(0.0, 0.0, 1.0)
camera.SetViewAngle(40.0)
renderer.ResetCameraClippingRange()
# The first frame uploads the buffers and compiles the shaders: not timed,
# as on our side.
window.Render()
window.WaitForCompletion()
# Frames as vorn_bench_partdraw times them: at least three and a second, at
# most fifty.
times = []
start = time.perf_counter()
elapsed = 0.0
while len(times) < 3 or elapsed < 1.0:
    frame_start = time.perf_counter()
    window.Render()
    window.WaitForCompletion()
    times.append(time.perf_counter() - frame_start)
    elapsed = time.perf_counter() - start
    if len(times) >= 50:
        break
times.sort()
k = len(times)
median = times[k // 2] if k % 2 else 0.5 * (times[k // 2 - 1] + times[k // 2])
print("%d %.3f %.3f %.3f %s" % (surface.GetNumberOfCells(), k / elapsed, 1.0 / median, 1.0 / times[0],
                                window.ReportCapabilities().split("OpenGL renderer string:")[-1].split("\n")[0].strip()))
"""


def private_display():
    """A private Xvfb for VTK's window when there is no DISPLAY: (its
    process, the display name), or (None, the current display)."""
    if os.environ.get("DISPLAY"):
        return None, os.environ["DISPLAY"]
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                               "-noreset"], pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        number = f.readline().strip()
    if not number:
        server.kill()
        sys.exit("Xvfb did not start; VTK's window needs an X display")
    return server, ":" + number


def compare_draw(args, here):
    bench = find_bench(args, here, "vorn_bench_partdraw")
    vtk_version()
    paths = ("view-lit-fringe", "view-lit-fringe-immediate", "opengl-reference-lit")
    # The same llvmpipe thread count on both sides, printed.
    threads = thread_count(args)
    server, display = private_display()
    vtk_env = dict(side_env(threads), DISPLAY=display)
    sizes, renderer = [], []

    def note(table, n, side, figures):
        if n not in sizes:
            sizes.append(n)
        for k, value in enumerate(figures):  # mean, median and best frame
            table.add((n, side, k), value)

    # Every side takes its turn in each of --repeat rounds, each turn a fresh
    # process that draws one untimed frame first. With --before, an earlier
    # vorn_bench_partdraw's default path takes its turns too (the row "before").
    def ours(program, path, side):
        def turn(table, _):
            _, lines = bench_lines([program, "1000000", path], r"^(\d+)\s+triangles\s+(\S+)\s+([\d.]+) fps\s+"
                                     r"median ([\d.]+) fps\s+best ([\d.]+) fps", threads)
            for m in lines:
                note(table, int(m.group(1)), side, [float(m.group(i)) for i in (3, 4, 5)])
        return turn

    def vtk(table, _):
        for n in sorted(sizes):
            out = subprocess.run([sys.executable, "-c", VTK_DRAW, str(n)], check=True, capture_output=True,
                                 text=True, env=vtk_env).stdout.split(None, 4)
            if int(out[0]) != n:
                sys.exit("VTK drew %s triangles, ours %d" % (out[0], n))
            note(table, n, "vtk", [float(v) for v in out[1:4]])
            renderer[:] = [out[4].strip() if len(out) > 4 else ""]

    turns = [ours(bench, path, path) for path in paths]
    if args.before:
        turns.append(ours(args.before, paths[0], "before"))
    try:
        table = Rounds().run(args.repeat, turns + [vtk])
    finally:
        if server:
            server.kill()
            server.wait()
    table.header("lit curved surface, per-node scalar through the colour map, 1024 x 768; frames per second, the "
                 "median of %d interleaved rounds; VTK %s" % (args.repeat, vtk_version()),
                 "LP_NUM_THREADS=%d on both sides; VTK renderer: %s" % (threads, renderer[0] if renderer else "?"))
    for k, title in ((1, "median frame of each run"), (0, "mean of each run's frames (at most 50)"),
                     (2, "best frame of each run")):
        print("by the %s:" % title)
        print("%-10s %10s %10s %10s %10s %9s %9s%s" % (
            "triangles", "ours", "immediate", "reference", "VTK", "ours/VTK", "ours/ref",
            " %10s %9s" % ("before", "bef./VTK") if args.before else ""))
        for n in sorted(sizes):
            o, i, r, t, b = (table.median((n, side, k)) for side in list(paths) + ["vtk", "before"])
            print("%-10d %10s %10s %10s %10s %9s %9s%s" % (
                n, figure(o), figure(i), figure(r), figure(t), ratio(o, t), ratio(o, r),
                " %10s %9s" % (figure(b), ratio(b, t)) if args.before else ""))
    return 0


def vtk_version():
    try:
        from vtkmodules.vtkCommonCore import vtkVersion
        return vtkVersion.GetVTKVersion()
    except ImportError:
        sys.exit("VTK's Python module is not installed (Debian: python3-vtk9; run with /usr/bin/python3)")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bench", default=None, help="the vorn_bench_model (or with --vtf vorn_bench_vtf) program")
    parser.add_argument("--n", type=int, default=100, help="cells along each side of the block (22, 46 or 100)")
    parser.add_argument("--threads", type=int, default=0,
                        help="threads on both sides (our workers, VTK's SMP threads, llvmpipe's); default: "
                             "VORN_THREADS or LP_NUM_THREADS of the environment, else the processors this process "
                             "may run on")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--vtf", action="store_true",
                        help="compare reading and writing a VTF file (vorn_bench_vtf, give it with --bench) "
                             "with a .vtu file through VTK")
    parser.add_argument("--vtfx-export", action="store_true",
                        help="compare the program's VTFx export of the model cut into --parts parts "
                             "(vorn_bench_vtf --export-only) with VTK writing the same mesh as .vtu, taking turns")
    parser.add_argument("--parts", type=int, default=10, help="with --vtfx-export: the parts of the model")
    parser.add_argument("--level", type=int, default=5, choices=range(1, 10),
                        help="with --vtf: the zlib level of the deflated VTFx archive and of VTK's compressor "
                             "(default 5, VTK's writer's own)")
    parser.add_argument("--folder", default="/tmp",
                        help="where --vtf and --open write their files (--tools: its working folder)")
    parser.add_argument("--particles", action="store_true",
                        help="compare particle tracing (vorn_bench_particles) with vtkStreamTracer")
    parser.add_argument("--seeds", type=int, default=10, help="with --particles: S x S seeds")
    parser.add_argument("--tubes", action="store_true",
                        help="compare tube tessellation (vorn_bench_tracedraw) with vtkTubeFilter")
    parser.add_argument("--traces", type=int, default=100, help="with --tubes: the number of traces")
    parser.add_argument("--points", type=int, default=10000, help="with --tubes: points per trace")
    parser.add_argument("--cut", action="store_true",
                        help="the cut plane alone with several thread counts on both sides (vorn_bench_model)")
    parser.add_argument("--thread-list", default="1,4,8", help="with --cut: the thread counts")
    parser.add_argument("--before", default=None,
                        help="with --cut: an earlier vorn_bench_model to time as well; with --draw: an earlier "
                             "vorn_bench_partdraw whose default path takes its turns too")
    parser.add_argument("--rounds", type=int, default=3,
                        help="rounds of the sides taking turns (every mode but --open and --draw, whose turns are "
                             "--repeat, and --vtf)")
    parser.add_argument("--tools", action="store_true",
                        help="compare a frame's result tools (vorn_bench_tools) with VTK's filters")
    parser.add_argument("--draw", action="store_true",
                        help="compare drawing a lit, fringed part (vorn_bench_partdraw) with VTK's mapper")
    parser.add_argument("--open", action="store_true",
                        help="compare opening a result file (vorn_bench_open) with reading a .vtu through VTK")
    parser.add_argument("--sizes", default="22,46,100", help="with --open: the blocks' cells along a side")
    parser.add_argument("--many-steps", default="46:100,100:10",
                        help="with --open: N:STEPS, a file of STEPS steps at the block of N as well")
    parser.add_argument("--program", action="store_true",
                        help="compare the whole program (--vorn) from its start to its drawn fringe and exit with a "
                             "minimal VTK viewer of the same mesh and scalar, on a private Xvfb")
    parser.add_argument("--vorn", default=None, help="with --program: the release vorn program")
    parser.add_argument("--lp-threads", type=int, default=0,
                        help="with --program: LP_NUM_THREADS of both sides (default: as the environment gives)")
    parser.add_argument("--surface", default="vtkDataSetSurfaceFilter,vtkGeometryFilter",
                        help="with --open: VTK's outer surface filters, comma-separated; each VTK run times every "
                             "one and gives the faster")
    args = parser.parse_args()
    if args.draw:
        return compare_draw(args, here)
    if args.tubes:
        return compare_tubes(args, here)
    if args.tools:
        return compare_tools(args, here)
    if args.cut:
        return compare_cut(args, here)
    if args.open:
        return compare_open(args, here)
    if args.program:
        return compare_program(args, here)
    if args.vtf:
        return compare_vtf(args, here)
    if args.vtfx_export:
        return compare_vtfx_export(args, here)
    if args.particles:
        return compare_particles(args, here)
    if args.n not in (22, 46, 100):
        parser.error("--n must be 22, 46 or 100 (the sizes the benchmark runs)")
    return compare_model(args, here)


if __name__ == "__main__":
    sys.exit(main())
