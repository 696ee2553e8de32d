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

# The geometry and result blocks with an entry that fits, binary and text;
# then descriptors whose counts must be refused before anything is sized.
def int_data(text, values):
    return b"".join(b"%d\n" % v for v in values) if text else ints(*values)


def float_data(text, values, per_line=1):
    if not text:
        return floats(*values)
    lines = [values[i:i + per_line] for i in range(0, len(values), per_line)]
    return b"".join(b" ".join(b"%g" % v for v in line) + b"\n" for line in lines)


def data_name(text):
    return "Data.txt" if text else "Data.dat"


for text in (False, True):
    form = "text" if text else "binary"
    d = data_name(text)
    BLOCKS = {
        "nodes": (descriptor("Nodes", 'WithID="false"', file_element(d, 2)),
                  float_data(text, [0, 0, 0, 1, 2, 3], 3)),
        "elements": (descriptor("Elements", 'NodeBlock="1"', '<ElementGroup Type="Quad">' + file_element(d, 2) +
                                '</ElementGroup><Properties>' + file_element(d, 8) + '</Properties>'),
                     int_data(text, [1, 2, 3, 4, 2, 5, 6, 3])),
        "elements_beams": (descriptor("Elements", 'CrossSectionsID="1" NumEccPerElement="1"',
                                      '<ElementGroup Type="Beam">' + file_element(d, 1) +
                                      f'<ElementToCrossSectionMapping Filename="{d}" NumItems="2"/>'
                                      f'<Directions Filename="{d}" NumItems="2"/>'
                                      f'<Eccentricities Filename="{d}" NumItems="2"/></ElementGroup>'),
                           int_data(text, [1, 2])),
        "ifs": (descriptor("IndexedFaceSet", 'NumPolygons="2"', file_element(d, 7)),
                int_data(text, [1, 2, -3, 3, 4, 5, -6])),
        "geometry_plain": (descriptor("Geometry", 'Name="M"', '<State ID="1" GeometryID="1"><DArireAPIGeometryIDs>'
                                      '<Value0>1</Value0></DArireAPIGeometryIDs><Elements BlockID="1" PartID="1"/>'
                                      '<IndexedFaceSet BlockID="1" PartID="2"/></State>'), b""),
        "geometry_per_state": (descriptor("Geometry", 'GeometryCountPerState="2"', '<State ID="1"><Geometry Index="1">'
                                          '<Elements BlockID="1" PartID="1"/></Geometry><Geometry Index="1"/></State>'),
                               b""),
        "geometryinfo": (descriptor("GeometryInfo", 'GeometryCountPerState="2"', '<Geometry Index="1">'
                                    '<Part PartID="1" PartName="A"/></Geometry>'), b""),
        "resultvalues_1": (descriptor("ResultValues", 'NumDimensions="1" WithID="true"', file_element(d, 3, d)),
                           float_data(text, [1, 2, 3])),
        "resultvalues_3": (descriptor("ResultValues", 'NumDimensions="3"', file_element(d, 1)),
                           float_data(text, [1, 2, 3], 3)),
        "resultvalues_6": (descriptor("ResultValues", 'NumDimensions="6"', file_element(d, 1)),
                           float_data(text, [1, 2, 3, 4, 5, 6], 6)),
        "results": (descriptor("Results", 'Name="R" ResultType="Scalar" ResultMapping="Node"',
                               '<State ID="1"><ResultValues><Value0>1</Value0></ResultValues></State><State ID="2"/>'),
                    b""),
        "transformationresults": (descriptor("TransformationResults", 'Name="T" ResultID="1"',
                                             '<State ID="1"><ResultValues><Value0>1</Value0></ResultValues></State>'),
                                  b""),
        "transformationresultvalues": (descriptor("TransformationResultValues", 'MapToBlockID="1"',
                                                  '<Row1>1 0 0 0</Row1><Row2>0 1 0 0</Row2><Row3>0 0 1 0</Row3>'
                                                  '<Row4>0 0 0 1</Row4>'), b""),
        "positionresultvalues": (descriptor("PositionResultValues", 'Dimension="1" MapToBlockID="1"',
                                            f'<ElementIndices Filename="{d}" NumItems="3"/>'
                                            f'<Positions Filename="{d}" NumItems="1"/>'
                                            f'<ScalarResult Filename="{d}" NumItems="3"/>'),
                                 ints(0, 1, 2) if not text else b"0\n1\n2\n"),
        "stateinfo": (descriptor("StateInfo", "", '<State ID="1" Name="S" RefValue="Undefined" RefType="loadcase" '
                                 'ParentID="-1" Group="true"><VTFxExportInfo PolygonModel="false"><VisibleSetIDs>'
                                 '<Value0>2</Value0></VisibleSetIDs><PartFlags><Value0>3</Value0></PartFlags>'
                                 '</VTFxExportInfo></State><State/>'), b""),
        "precomputeditem_cutplane": (descriptor("PrecomputedItem", 'ItemType="Cutplane" ItemID="1" CaseID="1"',
                                                '<State ID="1"><Part IFSBlockID="1" NodeBlockID="1" '
                                                'FringesResultMapping="Element"/><Grid NodeBlockID="2" NumI="3" '
                                                'NumJ="4"/></State>'), b""),
        "precomputeditem_particletrace": (descriptor("PrecomputedItem", 'ItemType="ParticleTrace"',
                                                     '<State ID="1"><ParticleTrace PositionNodeBlockID="1" '
                                                     'ScalarResultBlockID="2"/></State>'), b""),
        "set_items": (descriptor("Set", 'SetID="3" Name="S" TotalNumItems="3" ItemType=" Element "',
                                 '<Items BlockID="1" BlockType="Elements">' + file_element(d, 3) + '</Items>'
                                 '<Items BlockID="2" BlockType="Elements"/>'), int_data(text, [1, 2, 3])),
        "set_nodes_items": (descriptor("Set", "", '<Items BlockID="1" BlockType="Nodes"/>'), b""),
        "plot2d": (descriptor("Plot2D", 'Name="P"', '<Variable Name="X Values" ID="-1">' + file_element(d, 2) +
                              '</Variable><Variable Name="Y Values"/>'), float_data(text, [1, 2])),
        "plot2d_blank_file": (descriptor("Plot2D", "", '<Variable><File Filename=" " NumItems="2"/></Variable>'), b""),
        "crosssections": (descriptor("CrossSections", "", '<CrossSection Type="PIPE" D="0.5" T="Undefined"/>'
                                     '<CrossSection D="1x" Type="BAR"/><CrossSection/>'), b""),
        # Hostile counts.
        "ifs_polygons_over_items": (descriptor("IndexedFaceSet", 'NumPolygons="2000000000"', file_element(d, 3)),
                                    int_data(text, [1, 2, -3])),
        "ifs_more_ends": (descriptor("IndexedFaceSet", 'NumPolygons="1"', file_element(d, 6)),
                          int_data(text, [1, 2, -3, 3, 4, -5])),
        "ifs_int_min_end": (descriptor("IndexedFaceSet", 'NumPolygons="1"', file_element(d, 1)),
                            int_data(text, [-2147483648])),
        "geometry_count_negative": (descriptor("Geometry", 'GeometryCountPerState="-1"', '<State ID="1"/>'), b""),
        "geometry_count_huge": (descriptor("Geometry", 'GeometryCountPerState="2000000000"', '<State ID="1"/>'), b""),
        "geometryinfo_count_huge": (descriptor("GeometryInfo", 'GeometryCountPerState="2000000000"'), b""),
        "elements_connectivity_overflow": (descriptor("Elements", "", '<ElementGroup Type="Hexahedron_20">' +
                                                      file_element(d, 107374183) + '</ElementGroup>'),
                                           int_data(text, [1])),
    }
    for name, (block, data) in BLOCKS.items():
        CASES[f"block_{name}_{form}"] = entry(1 if text else 0, block=block, data=data)

# A beam group whose cross-section mapping comes without its directions.
CASES["block_elements_beams_without_directions"] = entry(0, block=descriptor(
    "Elements", 'CrossSectionsID="1" NumEccPerElement="1"',
    '<ElementGroup Type="Beam">' + file_element("Data.dat", 1) +
    '<ElementToCrossSectionMapping Filename="Data.dat" NumItems="2"/>'
    '<Eccentricities Filename="Data.dat" NumItems="2"/></ElementGroup>'), data=ints(1, 2))


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in CASES.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
