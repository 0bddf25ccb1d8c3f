"""Prints, as JSON, the rows of a list file (CSV or XLSX) as lists of texts.
Reads the files with Python's own libraries, apart from the program."""
import csv
import json
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

NS = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"


def col_index(ref):
    letters = re.match(r"[A-Z]+", ref).group(0)
    n = 0
    for ch in letters:
        n = n * 26 + ord(ch) - 64
    return n - 1


def read_xlsx(path):
    with zipfile.ZipFile(path) as z:
        shared = []
        if "xl/sharedStrings.xml" in z.namelist():
            for si in ET.fromstring(z.read("xl/sharedStrings.xml")).iter(NS + "si"):
                shared.append("".join(t.text or "" for t in si.iter(NS + "t")))
        sheet = ET.fromstring(z.read("xl/worksheets/sheet1.xml"))
        names = [s.get("name") for s in ET.fromstring(z.read("xl/workbook.xml")).iter(NS + "sheet")]
        rows = []
        for row in sheet.iter(NS + "row"):
            cells = {}
            for c in row.iter(NS + "c"):
                v = c.find(NS + "v")
                text = v.text if v is not None else ""
                if c.get("t") == "s":
                    text = shared[int(text)]
                elif c.get("t") == "inlineStr":
                    text = "".join(t.text or "" for t in c.iter(NS + "t"))
                cells[col_index(c.get("r"))] = text
            width = max(cells) + 1 if cells else 0
            rows.append([cells.get(i, "") for i in range(width)])
        return {"sheets": names, "rows": rows}


def read_csv(path):
    raw = open(path, "rb").read()
    with open(path, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f))
    return {"bom": raw.startswith(b"\xef\xbb\xbf"), "crlf": raw.endswith(b"\r\n"), "rows": rows}


path = sys.argv[1]
print(json.dumps(read_xlsx(path) if path.endswith(".xlsx") else read_csv(path), ensure_ascii=False))
