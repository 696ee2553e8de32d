#!/usr/bin/env python3
"""Writes the kept corpus of fuzz_utility_catalogue (utility catalogues,
"Vorn_Utils.pfc") into tests/fuzz/corpus/utility_catalogue."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "utility_catalogue")

BLOCK = (b"BEGINUTILITYTOOL\nPROGRAMNAME Convert\nPROGRAMFILE convert\nMANUAL convert.pdf\n"
         b"DESCRIPTION Converts results.\nDESCRIPTION Second line.\nPARAMETER -in a -out b\n"
         b"PARAMETERINFO -in: input\nPARAMETERINFO -out: output\nENDUTILITYTOOL\n")

CASES = {
    "two_blocks": BLOCK + BLOCK.replace(b"Convert", b"Merge"),
    "lower_case_keyword": b"BeginUtilityTool\nprogramname  Convert results\nprogramfile conv\nendutilitytool\n",
    "no_parameter": b"BEGINUTILITYTOOL\nPROGRAMNAME A\nPROGRAMFILE a\nENDUTILITYTOOL\n",
    "unended_block": BLOCK + b"BEGINUTILITYTOOL\nPROGRAMNAME B\nPROGRAMFILE b\n",
    "second_end": BLOCK + b"ENDUTILITYTOOL\n",
    "programnamex": b"BEGINUTILITYTOOL\nPROGRAMNAMEX X\nPROGRAMNAME A\nPROGRAMFILE a\nENDUTILITYTOOL\n",
    "no_program_file": BLOCK + b"BEGINUTILITYTOOL\nPROGRAMNAME B\nENDUTILITYTOOL\n",
    "crlf": BLOCK.replace(b"\n", b"\r\n"),
    "no_line_end": BLOCK + b"BEGINUTILITYTOOL\nPROGRAMNAME C\nPROGRAMFILE c\nENDUTILITYTOOL",
    "nul_bytes": b"BEGINUTILITYTOOL\nPROGRAMNAME A\x00B\nPROGRAMFILE \x00a\nENDUTILITYTOOL\n\x00\x00",
    "long_values": b"BEGINUTILITYTOOL\nPROGRAMNAME " + b"N" * 70000 + b"\nPROGRAMFILE f\nDESCRIPTION "
                   + b"d" * 5000 + b"\n" + b"DESCRIPTION x\n" * 2000 + b"ENDUTILITYTOOL\n",
    "commas_and_tabs": b"\t BEGINUTILITYTOOL,\nPROGRAMNAME,Comma name\n\tPROGRAMFILE\tprog\n,\n\nENDUTILITYTOOL,x\n",
    "empty": b"",
}

os.makedirs(OUT, exist_ok=True)
for name, data in CASES.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
