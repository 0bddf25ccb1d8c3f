"""Prints, as JSON, the sheets of an XLSX file and the raw cells of each:
reference, type attribute, whether a formula is present, <v> text, inline text.
Reads the zip and XML with Python's own libraries, apart from the program."""
import json
import posixpath
import sys
import zipfile
import xml.etree.ElementTree as ET

MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
REL = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
PKG = "{http://schemas.openxmlformats.org/package/2006/relationships}"

with zipfile.ZipFile(sys.argv[1]) as z:
    rels = {r.get("Id"): r.get("Target")
            for r in ET.fromstring(z.read("xl/_rels/workbook.xml.rels")).iter(PKG + "Relationship")}
    out = {"sheets": [], "cells": {}}
    for sheet in ET.fromstring(z.read("xl/workbook.xml")).iter(MAIN + "sheet"):
        name = sheet.get("name")
        target = rels[sheet.get(REL + "id")]
        part = target.lstrip("/") if target.startswith("/") else posixpath.normpath("xl/" + target)
        cells = []
        for c in ET.fromstring(z.read(part)).iter(MAIN + "c"):
            v = c.find(MAIN + "v")
            t = c.find(MAIN + "is")
            cells.append({
                "r": c.get("r"),
                "t": c.get("t"),
                "f": c.find(MAIN + "f") is not None,
                "v": v.text if v is not None else None,
                "is": "".join(x.text or "" for x in t.iter(MAIN + "t")) if t is not None else None,
            })
        out["sheets"].append(name)
        out["cells"][name] = cells
    shared = []
    if "xl/sharedStrings.xml" in z.namelist():
        for si in ET.fromstring(z.read("xl/sharedStrings.xml")).iter(MAIN + "si"):
            shared.append("".join(x.text or "" for x in si.iter(MAIN + "t")))
    out["shared"] = shared
    print(json.dumps(out, ensure_ascii=False))
