"""Writes a workbook with openpyxl, as a program built on it would.
Usage: openpyxl_xlsx.py FILE"""
import datetime
import sys

import openpyxl

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Participants"
ws.append(["custid", "lastname", "score", "present", "arrivée", "total", None, "lastname"])
ws.append([7, "Ama", 2.5, True, datetime.datetime(2024, 1, 15, 12, 0), "=C2*2", None, "bis"])
ws.append([None, "Kodjo\nÉlodie", -3, False, datetime.date(2024, 1, 1), None, "hors titre", None])
ws.append([])
eq = ws.cell(row=5, column=2, value="=pas une formule")
eq.data_type = "s"
ws.cell(row=5, column=1, value="0012")
empty = wb.create_sheet("Vide")
empty.append(["custid", "lastname"])
wb.save(sys.argv[1])
