#!/usr/bin/env python3
"""Writes the kept corpus of fuzz_vtfx_database (tests/fuzz/corpus/vtfx_database).

An input is a flag byte (1: the data entry is text, 0: binary) and up to four
parts separated by the line "@@": Database.xml, Database-TOC.xml (empty: none),
the block descriptor Block.xml and the data entry Data.txt or Data.dat of the
folder Database001. One descriptor and entry per block class, then hostile
ones: counts that do not fit the entry, names leaving the folder, bad tables
of contents, long and split text lines."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "vtfx_database")
SEP = b"\n@@\n"
DATABASE = b'<Database ID="1" Name="D" Folder="Database001" SourceName="s"/>'


def toc(children, database_id=1):
    return f'<DatabaseTOC DatabaseID="{database_id}">{children}</DatabaseTOC>'.encode()


def listed(type_name, block_id=1, file="Block.xml"):
    return f'<{type_name} ID="{block_id}" File="{file}"/>'


def descriptor(type_name, attributes="", inner=""):
    return f'<{type_name} ID="1" {attributes}>{inner}</{type_name}>'.encode()


def file_element(name, count, ids=""):
    extra = f' IDs="{ids}"' if ids else ""
    return f'<File Filename="{name}" NumItems="{count}"{extra}/>'


def entry(flag, database=DATABASE, table=b"", block=b"", data=b""):
    return bytes([flag]) + SEP.join([database, table, block, data])


def ints(*values):
    return struct.pack(f"<{len(values)}i", *values)


def floats(*values):
    return struct.pack(f"<{len(values)}f", *values)


CASES = {}
# One descriptor and data entry per block class, listed or scanned, text or binary.
CLASSES = ["Nodes", "IndexedFaceSet", "Elements", "Geometry", "ResultValues", "Results", "CrossSections",
           "StateInfo", "Set", "Plot2D", "TransformationResultValues", "TransformationResults",
           "PrecomputedItem", "PositionResultValues", "GeometryInfo"]
for i, name in enumerate(CLASSES):
    text = i % 2 == 0
    data = b"1 2 3\n4 5 6\nUNDEF\n" if text else floats(1, 2, 3, 4, 5, 6, 7, 8, 9)
    block = descriptor(name, "", file_element("Data.txt" if text else "Data.dat", 3))
    table = toc(listed(name)) if i % 3 != 0 else b""
    CASES[f"class_{name.lower()}"] = entry(1 if text else 0, table=table, block=block, data=data)

CASES["results_metadata"] = entry(0, table=toc(listed("Results", 2)), block=(
    b'<Results ID="2" Name="S" ResultType="Vector" ResultMapping="Element" ResultID="3" SectionID="1" '
    b'BaseResultType="Unknown" DeriveOperation="Magnitude"><File Filename="Data.dat" NumItems="2"/></Results>'),
    data=floats(1, 2))
CASES["set_node_type"] = entry(1, block=b'<Set ID="1" ItemType="Node"/>', data=b"1\n")
CASES["ids_entry"] = entry(0, block=descriptor("Nodes", "", file_element("Data.dat", 1, "Data.dat")),
                           data=floats(1, 2, 3))
CASES["file_info"] = entry(1, block=descriptor("Elements", "", '<Directions Filename="Data.txt" NumItems="2"/>'),
                           data=b"1 0 0\n0 1 0")
# Counts that do not fit the entry.
CASES["huge_count_binary"] = entry(0, block=descriptor("Nodes", "", file_element("Data.dat", 2147483647)),
                                   data=ints(1, 2, 3))
CASES["huge_count_text"] = entry(1, block=descriptor("Nodes", "", file_element("Data.txt", 2147483647)),
                                 data=b"1 2 3\n")
CASES["negative_count"] = entry(1, block=descriptor("Nodes", "", file_element("Data.txt", -1)), data=b"1\n")
CASES["missing_count"] = entry(1, block=descriptor("Nodes", "", '<File Filename="Data.txt"/>'), data=b"1\n")
CASES["odd_binary_size"] = entry(0, block=descriptor("Nodes", "", file_element("Data.dat", 1)), data=b"12345")
CASES["nine_of_ten"] = entry(1, block=descriptor("Nodes", "", file_element("Data.txt", 10)),
                             data=b"".join(b"%d\n" % (10 + i) for i in range(9)))
# Names leaving the folder.
CASES["dotdot_file"] = entry(1, block=descriptor("Nodes", "", file_element("..\\..\\x", 1)), data=b"1\n")
CASES["absolute_file"] = entry(1, block=descriptor("Nodes", "", file_element("\\x", 1)), data=b"1\n")
CASES["dotdot_toc"] = entry(1, table=toc(listed("Nodes", 1, "..\\Block.xml")), block=descriptor("Nodes"))
CASES["dotdot_folder"] = entry(1, database=b'<Database ID="1" Folder="..\\Database001"/>', block=descriptor("Nodes"))
# Bad tables of contents and descriptors.
CASES["toc_other_database"] = entry(1, table=toc(listed("Nodes"), 2), block=descriptor("Nodes"))
CASES["toc_texture"] = entry(1, table=toc(listed("Nodes") + listed("Texture")), block=descriptor("Nodes"))
CASES["toc_unknown_type"] = entry(1, table=toc(listed("Bogus")), block=descriptor("Nodes"))
CASES["toc_twice"] = entry(1, table=toc(listed("Nodes") + listed("Nodes")), block=descriptor("Nodes"))
CASES["toc_root_mismatch"] = entry(1, table=toc(listed("Elements", 1)), block=descriptor("Nodes"))
CASES["toc_id_mismatch"] = entry(1, table=toc(listed("Nodes", 2)), block=descriptor("Nodes"))
CASES["scan_without_id"] = entry(1, block=b"<Nodes/>")
CASES["scan_not_a_block"] = entry(1, block=b'<Something ID="1"/>')
CASES["broken_xml"] = entry(1, block=b'<Nodes ID="1"><File', table=toc(listed("Nodes")))
CASES["no_database_id"] = entry(1, database=b'<Database Folder="Database001"/>')
# Text lines: the writer's longest int lines, lines split over two, no final line feed.
CASES["long_int_lines"] = entry(1, block=descriptor("Elements", "", file_element("Data.txt", 41)),
                                data=(b"-2147483648 " * 20 + b"\n") * 2 + b"7")
CASES["split_vector_line"] = entry(1, block=descriptor("Nodes", "", file_element("Data.txt", 1)), data=b"1 2\n3\n")
CASES["undef_lines"] = entry(1, block=descriptor("Nodes", "", file_element("Data.txt", 3)),
                             data=b"UNDEF\nU\n  UNDEF\n")
CASES["empty_line"] = entry(1, block=descriptor("Nodes", "", file_element("Data.txt", 3)), data=b"1\n\n2\n")
CASES["no_final_lf"] = entry(1, block=descriptor("Nodes", "", file_element("Data.txt", 2)), data=b"1.5\n2.5")
CASES["crlf_lines"] = entry(1, block=descriptor("Nodes", "", file_element("Data.txt", 2)), data=b"1\r\n2\r\n")
CASES["number_at_end"] = entry(1, block=descriptor("Nodes", "", file_element("Data.txt", 1)), data=b"1e")


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in CASES.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
