"""Opens CSV files the way a spreadsheet user would, with each of the usual
separators, and prints as JSON what came out.

    csv_in_sheets.py WORK FILE SEPARATOR [FILE SEPARATOR ...]

WORK is an empty folder of the caller's: it holds the office suite's own
profile for this run (so that runs side by side never share one) and the
converted workbooks. Each FILE is converted to XLSX by the headless office
suite once with ",", once with ";" and once with a tab as separator, then read
back with openpyxl; every cell that holds a formula is listed. Each FILE is
also read by Python's csv module with its own SEPARATOR, as a program reading
the file as it was meant would.

Output: {"files": [{"path": ..., "formulas": {",": [[cell, value], ...],
";": [...], "\\t": [...]}, "rows": [[field, ...], ...]}, ...]}
"""
import csv
import json
import os
import shutil
import subprocess
import sys

import openpyxl

SEPARATORS = {",": 44, ";": 59, "\t": 9}


def formula_cells(path):
    book = openpyxl.load_workbook(path)
    found = []
    for sheet in book.worksheets:
        for row in sheet.iter_rows():
            for cell in row:
                value = cell.value
                if cell.data_type == "f" or (isinstance(value, str) and value.startswith("=")):
                    found.append([cell.coordinate, str(value)])
    return found


def main():
    work = os.path.abspath(sys.argv[1])
    pairs = list(zip(sys.argv[2::2], sys.argv[3::2]))
    sources = os.path.join(work, "in")
    os.makedirs(sources, exist_ok=True)
    copies = []
    for k, (path, _) in enumerate(pairs):
        copy = os.path.join(sources, "f%d.csv" % k)
        shutil.copyfile(path, copy)
        copies.append(copy)

    results = [{"path": path, "formulas": {}, "rows": []} for path, _ in pairs]
    for separator, code in SEPARATORS.items():
        out = os.path.join(work, "out%d" % code)
        os.makedirs(out, exist_ok=True)
        # The suite's first start in a fresh profile is slow on a busy machine:
        # the bound is only there to end a hang.
        run = subprocess.run(
            ["soffice", "-env:UserInstallation=file://" + os.path.join(work, "profile"), "--headless",
             "--norestore", "--infilter=CSV:%d,34,76,1" % code, "--convert-to", "xlsx", "--outdir", out]
            + copies,
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
        for k, copy in enumerate(copies):
            book = os.path.join(out, "f%d.xlsx" % k)
            if not os.path.isfile(book):
                sys.stderr.write("no workbook for %s with %r: %s\n"
                                 % (pairs[k][0], separator, run.stdout.decode(errors="replace")))
                return 1
            results[k]["formulas"][separator] = formula_cells(book)

    for k, (path, separator) in enumerate(pairs):
        with open(path, newline="", encoding="utf-8-sig") as f:
            results[k]["rows"] = list(csv.reader(f, delimiter=separator))
    print(json.dumps({"files": results}, ensure_ascii=False))
    return 0


if __name__ == "__main__":
    sys.exit(main())
