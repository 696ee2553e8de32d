#!/usr/bin/env python3
"""Writes the kept corpus of fuzz_vtfx_archive (tests/fuzz/corpus/vtfx_archive):
a sound signed archive and hostile ones (truncated, a zip bomb, a bad CRC,
deep XML, '..' names, a 4 GiB declaration, not a ZIP, an empty archive)."""
import hashlib
import io
import os
import struct
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "vtfx_archive")
IDENTITY = "VornSystem 3f6c2a1e-8b4d-4e7a-9c05-1d2e3f4a5b6c"
NS = "urn:vorn:vtfx:2026"


def main_document(signature="", database_folder="Database001", case_folder="Case001"):
    return (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>\n'
        f'<VTF xmlns="{NS}">\n\t<FileInfo>\n\t\t<ExportDate>2026-01-02</ExportDate>\n'
        "\t\t<ExportTime>03:04:05</ExportTime>\n\t\t<ExportApplication>Vorn</ExportApplication>\n"
        "\t\t<VendorName>Vorn</VendorName>\n\t\t<VendorID>1</VendorID>\n"
        f"\t\t<DigitalSignature>{signature}</DigitalSignature>\n\t</FileInfo>\n"
        f'\t<Cases>\n\t\t<Case ID="1" Name="C" DatabaseID="1" Folder="{case_folder}" FullDatabase="False" />\n\t</Cases>\n'
        f'\t<Databases>\n\t\t<Database ID="1" Name="D" Folder="{database_folder}" />\n\t</Databases>\n</VTF>\n'
    ).encode()


def archive(entries, compression=zipfile.ZIP_DEFLATED):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", compression) as z:
        for name, data in entries:
            z.writestr(name, data)
    return bytearray(buffer.getvalue())


def digest(entries):
    h = hashlib.md5()
    for name, data in entries:
        folder = name.rsplit("/", 1)[0].upper() if "/" in name else ""
        if folder.startswith("DATABASE") or folder.startswith("CASE"):
            h.update(data)
    h.update(IDENTITY.encode())
    return h.hexdigest().upper()


def patch_size(data, name, size):
    """Sets the uncompressed size of the named entry in both headers."""
    raw = name.encode()
    for signature, offset, name_offset in ((b"PK\x03\x04", 22, 30), (b"PK\x01\x02", 24, 46)):
        at = 0
        while True:
            at = data.find(signature, at)
            if at < 0:
                break
            length = struct.unpack_from("<H", data, at + name_offset - (4 if signature == b"PK\x03\x04" else 18))[0]
            if data[at + name_offset:at + name_offset + length] == raw:
                struct.pack_into("<I", data, at + offset, size)
            at += 4
    return data


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(bytes(data))


def main():
    os.makedirs(OUT, exist_ok=True)
    body = [
        ("Database001/Database.xml", b'<Database ID="1" Name="D" Folder="Database001"><Nodes/></Database>'),
        ("Database001/Nodes/Nodes0001.xml", b'<Nodes ID="1"><Values>1</Values></Nodes>'),
        ("Database001/ints.dat", struct.pack("<3i", 1, 2, 3) + b"\x01"),
        ("Database001/vectors.dat", struct.pack("<6f", 1, 2, 3, 4, 5, 6)),
        ("Case001/Case.xml", b'<Case ID="1" Name="C" DatabaseID="1" Folder="Case001"/>'),
        ("Case001/Properties.xml", b'<VTPropertyGroupAPICollection><VTPropertyGroupAPI ID="1"><Contextlist>'
                                   b"<Value0>4</Value0><Value1/></Contextlist></VTPropertyGroupAPI>"
                                   b"</VTPropertyGroupAPICollection>"),
        ("Textures/x.jpg", b"\xff\xd8\xff not really"),
    ]
    signed = [("VTF.xml", main_document(digest(body)))] + body
    sound = archive(signed)
    write("signed.vtfx", sound)
    write("truncated.vtfx", sound[: len(sound) // 2])
    write("stored.vtfx", archive(signed, zipfile.ZIP_STORED))

    bomb = archive([("VTF.xml", main_document()), ("Database001/bomb.dat", b"z" * 200000)])
    write("bomb.vtfx", patch_size(bomb, "Database001/bomb.dat", 1000))
    huge = archive([("VTF.xml", main_document()), ("Database001/huge.dat", b"h" * 64)], zipfile.ZIP_STORED)
    write("huge.vtfx", patch_size(huge, "Database001/huge.dat", 0xFFFFFFF0))

    crc = archive([("VTF.xml", main_document()), ("Case001/Case.xml", b"<Case ID=\"1\">StoredPayload</Case>")],
                  zipfile.ZIP_STORED)
    at = crc.find(b"StoredPayload")
    crc[at] = ord("X")
    write("badcrc.vtfx", crc)

    deep = b"<a>" * 200000 + b"</a>" * 200000
    write("deepxml.vtfx", archive([("VTF.xml", main_document()), ("Database001/deep.xml", deep)]))

    dots = [("VTF.xml", main_document(database_folder="..\\..\\etc", case_folder="../x")),
            ("../x", b"outside"), ("Database001/../../y.xml", b"<y/>"), ("/abs.xml", b"<abs/>"),
            ("Case2147483647/a.txt", b"a"), ("Case99999999999/b.txt", b"b")]
    write("dotdot.vtfx", archive(dots))

    write("notzip.vtfx", b"This is not a ZIP archive.\n")
    write("empty.vtfx", b"PK\x05\x06" + b"\x00" * 18)


if __name__ == "__main__":
    main()
