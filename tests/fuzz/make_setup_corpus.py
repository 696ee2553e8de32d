#!/usr/bin/env python3
"""Writes the kept corpora of the analysis set-up's fuzz targets.

corpus/setup_file: ".pfs" set-up files (the dynamic example, static and
cyclic set-ups, mixed-case keywords, every case of the reader's errors and
its edge cases), each also as a CRLF copy; replayed by test_app_analysis.
corpus/wizard_help: "Vorn_Wizard.pfc" files, good and broken, with CRLF
copies; replayed by test_app_analysis.
corpus/companion_commands: command texts for the stand-in's interpreter
(set-up blocks with and without "WriteAll", every kind of refusal), with
CRLF copies; replayed by test_companion.

New findings of a fuzzer run are added as files of their own (the name says
what they hold). Run from anywhere: python3 tests/fuzz/make_setup_corpus.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

DYNAMIC = (
    "BEGINHEADING\nDynamic example\nENDHEADING\n"
    "BEGINTIMEHISTORY\nHistory 1 Points 3 0 0 1 1 10 1 Ramp\nHistory 2 Switch Off\nENDTIMEHISTORY\n"
    "BEGINANALYSISCONTROL\nAnalysisModule Pelar\nControlDisplacement 1203 3\nAnalysisType Dynamic\n"
    "SimLength 10 0.01 0.1\nLoadVsHistory 1 2\nENDANALYSISCONTROL\n"
    "BEGINDAMPRATIO\nRatio1 0.01\nRatio2 0.01\nFrequency1 0.2\nFrequency2 2\nTimeHistory 1\nENDDAMPRATIO\n")
CONTROL = "BEGINANALYSISCONTROL\nAnalysisModule Pelar\nControlDisplacement 5 1\n"
STATIC = CONTROL + "AnalysisType Static\nLoadDefinition 1 0.5 2\nLoadDefinition 2 1 4\nLoadVsHistory 3 1\n" \
    "ENDANALYSISCONTROL\nBEGINHEADING\nStatic set-up\nENDHEADING\n"
CYCLIC = CONTROL + "AnalysisType Cyclic\nLoadDefinition 1 0.5 2 -1.5\nENDANALYSISCONTROL\n" \
    "BEGINHEADING\nCyclic set-up\nSecond line\nENDHEADING\n"

SETUP_FILES = {
    "dynamic_example": DYNAMIC,
    "static": STATIC,
    "cyclic": CYCLIC,
    "mixed_case": DYNAMIC.lower().replace("pelar", "Pelar").replace("ramp", "Ramp"),
    "load_definition_before_type": CONTROL + "LoadDefinition 1 1 2\nAnalysisType Static\nENDANALYSISCONTROL\n",
    "sim_length_before_type": CONTROL + "SimLength 1 1 1\nAnalysisType Dynamic\nENDANALYSISCONTROL\n",
    "unknown_type": CONTROL + "AnalysisType Explicit\nENDANALYSISCONTROL\n",
    "type_none": CONTROL + "AnalysisType None\nENDANALYSISCONTROL\n",
    "load_definition_dynamic": CONTROL + "AnalysisType Dynamic\nLoadDefinition 1 1 2\n",
    "sim_length_cyclic": CONTROL + "AnalysisType Cyclic\nSimLength 1 1 1\n",
    "cyclic_row_too_short": CONTROL + "AnalysisType Cyclic\nLoadDefinition 1 1 2\n",
    "static_row_four_numbers": CONTROL + "AnalysisType Static\nLoadDefinition 1 0.5 2 9\n",
    "one_control_number": "BEGINANALYSISCONTROL\nControlDisplacement 5\n",
    "bad_load_vs_history": CONTROL + "LoadVsHistory x 1\n",
    "control_without_type": CONTROL + "ENDANALYSISCONTROL\n",
    "two_control_blocks": CONTROL + "AnalysisType Static\nENDANALYSISCONTROL\n" + CONTROL +
                          "AnalysisType Cyclic\nENDANALYSISCONTROL\n",
    "history_twice": "BEGINTIMEHISTORY\nHistory 1 Points 1 0 0 A\nHistory 1 Switch B\nENDTIMEHISTORY\n",
    "history_without_form": "BEGINTIMEHISTORY\nHistory 3 Curve 2\nENDTIMEHISTORY\n",
    "history_without_points": "BEGINTIMEHISTORY\nHistory 3 Points 0\nENDTIMEHISTORY\n",
    "history_missing_last_number": "BEGINTIMEHISTORY\nHistory 1 Points 2 0 0 1\n",
    "history_malformed_number": "BEGINTIMEHISTORY\nHistory 1 Points 2 0 0 1 x Name\n",
    "history_count_beyond_line": "BEGINTIMEHISTORY\nHistory 1 Points 2000000000 0 0 1 Huge\n",
    "history_non_finite": "BEGINTIMEHISTORY\nHistory 1 Points 2 -inf nan 1e39 -0 Odd\nENDTIMEHISTORY\n",
    "damping_without_time_history":
        "BEGINDAMPRATIO\nRatio1 0.01\nRatio2 0.01\nFrequency1 0.2\nFrequency2 2\nENDDAMPRATIO\n",
    "damping_value_too_large":
        "BEGINDAMPRATIO\nRatio1 1e39\nRatio2 0.01\nFrequency1 0.2\nFrequency2 2\nTimeHistory 1\nENDDAMPRATIO\n",
    "blank_heading": "BEGINHEADING\n \n\t\nENDHEADING\n",
    "heading_only": "BEGINHEADING\nOnly a heading\nENDHEADING\n",
    "no_blocks": "Nothing here\n",
    "empty": "",
    "last_block_unended": "BEGINHEADING\nUnended\n",
    "unended_block_swallows": "BEGINHEADING\nFirst\nBEGINDAMPRATIO\nRatio1 1\nENDDAMPRATIO\n",
    "numbers_out_of_range": CONTROL.replace("5 1", "99999999999 -99999999999") +
                            "AnalysisType Static\nLoadDefinition 2147483648 1e400 -1e400\n",
    "commas_and_tabs": "BEGINHEADING,x\n\tTabbed heading\t\nENDHEADING\n"
                       "BEGINTIMEHISTORY\nHistory,4,Points,1,0.5,2,Comma name\nENDTIMEHISTORY\n",
    "nul_byte": "BEGINHEADING\nBefore\0after\nENDHEADING\n",
}

WIZARD_FILES = {
    "good": "Comment\n*BEGIN GENERAL_INFO\nFirst line.\n  Second line.\n*END\n\n"
            "*begin STATIC_ANALYSIS, more\nStatic.\n*End\n*BEGIN DYNAMIC_DAMPING\nDropped.\n",
    "two_begins": "*BEGIN FIRST\n*BEGIN SECOND\nText.\n*END\n",
    "blank_text": "*BEGIN GENERAL_INFO\n  \n\t\n *END  \n",
    "end_without_begin": "Some text\n*END\n",
    "identifier_twice": "*BEGIN A\nOne.\n*END\n*BEGIN A\nTwo.\n*END\n",
    "missing_identifier": "*BEGIN A\nOne.\n*END\n  *BEGIN   \nTwo.\n*END\n",
    "empty": "",
    "lower_case": "*begin general_info\nsmall letters\n*end\n",
}

WRITE_ALL = "BeginInternalCommands\nWriteAll\nEndInternalCommands\n"
COMMAND_TEXTS = {
    "dynamic_example": DYNAMIC,
    "dynamic_example_write_all": DYNAMIC + WRITE_ALL,
    "static_write_all": STATIC + WRITE_ALL,
    "cyclic_write_all": CYCLIC + WRITE_ALL,
    "write_all_only": WRITE_ALL,
    "empty": "",
    "begin_without_end": "BEGINHEADING\nTest\n",
    "end_without_begin": "ENDDAMPRATIO\n",
    "unknown_block": "\nBEGINFOO\nENDFOO\n",
    "block_inside_block": "BEGINANALYSISCONTROL\nAnalysisType Static\nBEGINHEADING\n",
    "bad_values": "BEGINANALYSISCONTROL\nControlDisplacement 12 x\nENDANALYSISCONTROL\n",
    "unknown_type": "BEGINANALYSISCONTROL\nAnalysisType Explicit\nENDANALYSISCONTROL\n",
    "unknown_line": "BEGINDAMPRATIO\nRatio3 1\nENDDAMPRATIO\n",
    "too_few_points": "BEGINTIMEHISTORY\nHistory 1 Points 2 0 0 1\nENDTIMEHISTORY\n",
    "huge_point_count": "BEGINTIMEHISTORY\nHistory 5 Points 99999999999 1\nENDTIMEHISTORY\n",
    "missing_form": "BEGINTIMEHISTORY\nHistory 1 Curve\nENDTIMEHISTORY\n",
    "unknown_internal_command": "BeginInternalCommands\nWriteEverything\nEndInternalCommands\n",
    "outside_blocks": "Hello\n",
    "non_finite_values": CONTROL + "AnalysisType Cyclic\nLoadDefinition 1 -inf nan inf\nENDANALYSISCONTROL\n"
                         "BEGINTIMEHISTORY\nHistory 1 Points 1 -nan INF Odd\nENDTIMEHISTORY\n" + WRITE_ALL,
    "name_repeating_values": "BEGINTIMEHISTORY\nHistory 1 Points 1 1 1 1 1\nENDTIMEHISTORY\n" + WRITE_ALL,
}


def write(folder, cases):
    path = os.path.join(HERE, "corpus", folder)
    os.makedirs(path, exist_ok=True)
    for name, text in cases.items():
        data = text.encode("latin-1")
        with open(os.path.join(path, name), "wb") as f:
            f.write(data)
        if b"\n" in data:
            with open(os.path.join(path, name + "_crlf"), "wb") as f:
                f.write(data.replace(b"\n", b"\r\n"))


write("setup_file", SETUP_FILES)
write("wizard_help", WIZARD_FILES)
write("companion_commands", COMMAND_TEXTS)
