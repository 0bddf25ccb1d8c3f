"""Writes the workbooks the reader tests need into a folder: good ones with
what spreadsheet programs write, and hostile ones (zip bombs, entity bombs,
bad references, files past every limit, damaged archives).

The archives are put together by hand, so that a part can inflate to
hundreds of megabytes from a few hundred kilobytes (one compressed block
repeated: after a full flush the compressor starts afresh, so the same input
gives the same bytes), declare false sizes, or carry flags.

Usage: xlsx_fixtures.py FOLDER"""
import os
import struct
import sys
import zipfile
import zlib

NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
NSR = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
PKG = 'xmlns="http://schemas.openxmlformats.org/package/2006/relationships"'
OFFICE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'


class Part:
    """head + body * repeat + tail, deflated; `declared` overrides the size the archive states."""

    def __init__(self, head, body=b"", repeat=0, tail=b"", declared=None):
        enc = lambda s: s.encode() if isinstance(s, str) else s
        self.head, self.body, self.repeat, self.tail = enc(head), enc(body), repeat, enc(tail)
        self.declared = declared

    def build(self):
        c = zlib.compressobj(9, zlib.DEFLATED, -15)
        out = [c.compress(self.head) + c.flush(zlib.Z_FULL_FLUSH)]
        crc = zlib.crc32(self.head)
        if self.repeat:
            block = c.compress(self.body) + c.flush(zlib.Z_FULL_FLUSH)
            out.append(block * self.repeat)
            for _ in range(self.repeat):
                crc = zlib.crc32(self.body, crc)
        out.append(c.compress(self.tail) + c.flush(zlib.Z_FINISH))
        crc = zlib.crc32(self.tail, crc)
        size = len(self.head) + len(self.body) * self.repeat + len(self.tail)
        return b"".join(out), crc & 0xFFFFFFFF, size


def write_zip(path, parts, flags=0):
    """parts: name -> Part or str. flags: general-purpose bits set on every entry."""
    with open(path, "wb") as f:
        central = []
        for name, part in parts.items():
            if not isinstance(part, Part):
                part = Part(part)
            data, crc, size = part.build()
            if part.declared is not None:
                size = part.declared
            offset = f.tell()
            n = name.encode()
            f.write(struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, flags, 8, 0, 0x21, crc, len(data), size, len(n), 0))
            f.write(n)
            f.write(data)
            central.append(struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, flags, 8, 0, 0x21, crc, len(data),
                                       size, len(n), 0, 0, 0, 0, 0, offset) + n)
        start = f.tell()
        for c in central:
            f.write(c)
        f.write(struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(central), len(central), f.tell() - start, start, 0))


def package(sheets, shared=None, workbook_extra="", root=None):
    """The parts of a workbook: sheets is a list of (name, Part or str)."""
    parts = {
        "[Content_Types].xml": DECL + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="xml" ContentType="application/xml"/></Types>',
        "_rels/.rels": DECL + f'<Relationships {PKG}><Relationship Id="rId1" Type="{OFFICE}/officeDocument" '
        'Target="xl/workbook.xml"/></Relationships>',
    }
    rels = "".join(f'<Relationship Id="rId{i + 1}" Type="{OFFICE}/worksheet" Target="worksheets/sheet{i + 1}.xml"/>'
                   for i in range(len(sheets)))
    if shared is not None:
        rels += f'<Relationship Id="rIdS" Type="{OFFICE}/sharedStrings" Target="sharedStrings.xml"/>'
        parts["xl/sharedStrings.xml"] = shared
    names = "".join(f'<sheet name="{n}" sheetId="{i + 1}" r:id="rId{i + 1}"/>' for i, (n, _) in enumerate(sheets))
    parts["xl/workbook.xml"] = root or (DECL + f"<workbook {NS} {NSR}>{workbook_extra}<sheets>{names}</sheets></workbook>")
    parts["xl/_rels/workbook.xml.rels"] = DECL + f"<Relationships {PKG}>{rels}</Relationships>"
    for i, (_, sheet) in enumerate(sheets):
        parts[f"xl/worksheets/sheet{i + 1}.xml"] = sheet
    return parts


def sheet(rows):
    return DECL + f"<worksheet {NS}><sheetData>{rows}</sheetData></worksheet>"


def sst(items):
    return DECL + f'<sst {NS} count="{len(items)}" uniqueCount="{len(items)}">' + "".join(items) + "</sst>"


def inline(ref, text):
    return f'<c r="{ref}" t="inlineStr"><is><t>{text}</t></is></c>'


def col(c):
    s = ""
    c += 1
    while c:
        c, r = divmod(c - 1, 26)
        s = chr(65 + r) + s
    return s


MB = 1000 * 1000


def good(folder):
    # Several sheets, each a case of the table in the test.
    shared = sst(["<si><t>nom</t></si>", "<si><t>prénom</t></si>", "<si><t>Ama</t></si>",
                  '<si><r><rPr><b/></rPr><t>Ko</t></r><r><t xml:space="preserve">djo </t></r>'
                  '<rPh sb="0" eb="1"><t>XX</t></rPh></si>',
                  "<si><t>=1+1</t></si>", "<si><t>a_x000D_b_x005F_x0041_</t></si>", "<si><t/></si>",
                  "<si><t>&lt;&amp;&gt; &#233;&#x1F600;</t></si>"])
    sheets = [
        ("Textes", sheet('<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>'
                         '<row r="2"><c r="A2" t="s"><v>2</v></c><c r="B2" t="s"><v>3</v></c></row>'
                         f'<row r="3">{inline("A3", "en ligne")}<c r="B3" t="s"><v>4</v></c></row>'
                         '<row r="4"><c r="A4" t="s"><v>5</v></c><c r="B4" t="s"><v>6</v></c></row>'
                         '<row r="5"><c r="A5" t="s"><v>7</v></c>'
                         '<c r="B5" t="inlineStr"><is><t><![CDATA[<brut> & ]]></t></is></c></row>')),
        ("Nombres", sheet('<row r="1">' + "".join(inline(f"{col(i)}1", h) for i, h in enumerate(
            ["entier", "décimal", "exposant", "négatif", "date", "date ISO", "texte"])) + "</row>"
                          '<row r="2"><c r="A2"><v>12</v></c><c r="B2"><v>0.1</v></c><c r="C2"><v>1E3</v></c>'
                          '<c r="D2"><v>-4.5</v></c><c r="E2" s="1"><v>45306.5</v></c>'
                          '<c r="F2" t="d"><v>2024-01-15T12:00:00</v></c><c r="G2" t="n"><v>douze</v></c></row>'
                          '<row r="3"><c r="A3"><v> 7 </v></c><c r="B3"><v>1e20</v></c><c r="C3"><v>12.0</v></c>'
                          '<c r="D3"><v>-0</v></c></row>')),
        ("Booléens", sheet(f'<row r="1">{inline("A1", "vrai")}{inline("B1", "faux")}</row>'
                           '<row r="2"><c r="A2" t="b"><v>1</v></c><c r="B2" t="b"><v>0</v></c></row>')),
        ("Formules", sheet(f'<row r="1">{inline("A1", "calcul")}{inline("B1", "texte")}{inline("C1", "erreur")}'
                           f'{inline("D1", "sans valeur")}</row>'
                           '<row r="2"><c r="A2"><f>1+1</f><v>2</v></c><c r="B2" t="str"><f>UPPER("a")</f><v>A</v></c>'
                           '<c r="C2" t="e"><f>1/0</f><v>#DIV/0!</v></c><c r="D2"><f>A2*3</f></c></row>'
                           '<row r="3"><c r="A3"><f>NOW()</f></c><c r="D3" t="str"><f>""</f><v></v></c></row>')),
        ("Trous", sheet('<row r="2" customHeight="1"/>'
                        f'<row r="3">{inline("B3", "b")}<c r="C3" s="4"/>{inline("D3", "b")}{inline("F3", "")}</row>'
                        '<row r="4"/>'
                        f'<row r="6">{inline("B6", "1")}{inline("E6", "sans titre")}</row>'
                        '<row r="7"><c r="B7" s="2"/></row>'
                        f'<row r="9">{inline("D9", "d")}</row>'
                        # rows and cells without references follow the previous ones
                        f'<row><c t="inlineStr"><is><t>x</t></is></c><c/><c t="inlineStr"><is><t>z</t></is></c></row>')),
        ("En-tête seul", sheet(f'<row r="1">{inline("A1", "custid")}{inline("B1", "lastname")}</row>')),
        ("Vide", DECL + f"<worksheet {NS}><sheetData/></worksheet>"),
    ]
    write_zip(os.path.join(folder, "good.xlsx"), package(sheets, shared))

    # Right at the default limits, and rows of the sheet's full width.
    heading = "<row>" + "".join(f"<c t=\"inlineStr\"><is><t>c{i}</t></is></c>" for i in range(256)) + "</row>"
    at_limits = [
        ("Lignes", Part(DECL + f"<worksheet {NS}><sheetData>{heading}", "<row><c><v>1</v></c></row>", 100000,
                        "</sheetData></worksheet>")),
        ("Colonnes", sheet(heading + "<row>" + "<c><v>2</v></c>" * 256 + "</row>")),
        ("Cellule", sheet(f'<row r="1">{inline("A1", "long")}</row><row r="2">{inline("A2", "é" * 32767)}</row>'
                          f'<row r="3"><c r="A3"><v>{"_x0041_" * 32767}</v></c></row>')),
    ]
    write_zip(os.path.join(folder, "at_limits.xlsx"), package(at_limits))
    wide = "<row>" + "<c><v>3</v></c>" * 16384 + "</row>"
    write_zip(os.path.join(folder, "wide.xlsx"), package([("Large", Part(
        DECL + f"<worksheet {NS}><sheetData>", wide, 30, "</sheetData></worksheet>"))]))


def hostile(folder):
    def w(name, parts, flags=0):
        write_zip(os.path.join(folder, name + ".xlsx"), parts, flags)

    def one_sheet(name, part, shared=None):
        w(name, package([("Feuil1", part)], shared))

    head = DECL + f"<worksheet {NS}><sheetData><row r=\"1\">{inline('A1', 'a')}</row>"
    tail = "</sheetData></worksheet>"
    comment = "<!--" + "x" * (MB - 7) + "-->"  # each under the largest single token
    # A sheet inflating to 670 MB, its archive well under a megabyte.
    one_sheet("bomb_sheet", Part(head, comment, 670, tail))
    # The same, its archive stating a size of 1 KB.
    one_sheet("bomb_lying", Part(head, comment, 670, tail, declared=1000))
    # Empty styled cells in rows of the full width, up to the sheet's last row.
    row = "<row>" + '<c s="1"/>' * 16384 + "</row>"
    one_sheet("bomb_cells", Part(head, row, 4200, tail))
    # Unknown empty elements, 50 million of them in 200 MB.
    one_sheet("bomb_elements", Part(head, "<x/>" * 250000, 670, tail))
    # Shared texts inflating to 670 MB (each text within its limit).
    one_sheet("bomb_shared", sheet('<row r="1"><c r="A1" t="s"><v>0</v></c></row>'),
              Part(DECL + f"<sst {NS}>", ("<si><t>" + "y" * 990 + "</t></si>") * 1000, 670, "</sst>"))
    # Empty shared texts, tens of millions of them.
    one_sheet("bomb_shared_tiny", sheet('<row r="1"><c r="A1" t="s"><v>0</v></c></row>'),
              Part(DECL + f"<sst {NS}>", "<si/>" * 200000, 670, "</sst>"))
    # Three parts of 150 MB each: every one within its limit, together past the reader's.
    big = lambda h, t: Part(h, comment, 150, t)
    w("bomb_total", package([("Feuil1", big(head, tail))],
                            big(DECL + f'<sst {NS}><si><t>a</t></si>', "</sst>"),
                            root=big(DECL + f"<workbook {NS} {NSR}>",
                                     '<sheets><sheet name="Feuil1" sheetId="1" r:id="rId1"/></sheets></workbook>')))
    # One row of 40,000 cells, 2.8 KB of archive.
    one_sheet("wide_row", Part(DECL + f"<worksheet {NS}><sheetData><row r=\"1\">", "<c><v>1</v></c>", 40000,
                               "</row>" + tail))
    # Entity expansion ("billion laughs").
    ents = '<!ENTITY a "aaaaaaaaaa">' + "".join(
        f'<!ENTITY {chr(98 + i)} "' + f"&{chr(97 + i)};" * 10 + '">' for i in range(9))
    one_sheet("entity_bomb", DECL + f"<!DOCTYPE worksheet [{ents}]><worksheet {NS}><sheetData>"
              f'<row r="1"><c r="A1" t="inlineStr"><is><t>&j;</t></is></c></row>{tail}')
    one_sheet("shared_out_of_range", sheet('<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>2</v></c></row>'),
              sst(["<si><t>a</t></si>", "<si><t>b</t></si>"]))
    # One long shared text in every cell: 100,000 cells would hold 3.2 GB of text.
    one_sheet("shared_amplified", Part(DECL + f"<worksheet {NS}><sheetData>", '<row><c t="s"><v>0</v></c></row>',
                                       100000, tail), sst(["<si><t>" + "w" * 32000 + "</t></si>"]))
    one_sheet("shared_negative", sheet('<row r="1"><c r="A1" t="s"><v>-1</v></c></row>'),
              sst(["<si><t>a</t></si>"]))
    one_sheet("column_past_xfd", sheet(f'<row r="1">{inline("A1", "a")}{inline("XFE1", "b")}</row>'))
    one_sheet("column_past_xfd_unreferenced", sheet(f'<row r="1">{inline("XFD1", "a")}<c><v>1</v></c></row>'))
    one_sheet("row_past_limit", sheet(f'<row r="1">{inline("A1", "a")}</row><row r="1048577"><c><v>1</v></c></row>'))
    one_sheet("cell_row_past_limit", sheet(f'<row r="1">{inline("A1", "a")}</row><row><c r="A1048577"><v>1</v></c></row>'))
    one_sheet("rows_100001", Part(DECL + f"<worksheet {NS}><sheetData>", "<row><c><v>1</v></c></row>", 100002, tail))
    one_sheet("columns_257", sheet("<row>" + "<c><v>1</v></c>" * 257 + "</row>"))
    one_sheet("cell_32768", sheet(f'<row r="1">{inline("A1", "a")}</row><row r="2">{inline("A2", "x" * 32768)}</row>'))
    one_sheet("cell_32768_escapes", sheet(f'<row r="1">{inline("A1", "a")}</row>'
                                          f'<row r="2"><c r="A2"><v>{"_x0041_" * 32768}</v></c></row>'))
    one_sheet("shared_32768", sheet('<row r="1"><c r="A1" t="s"><v>0</v></c></row>'),
              sst(["<si><t>" + "é" * 32768 + "</t></si>"]))
    with open(os.path.join(folder, "file_51mb.xlsx"), "wb") as f:
        f.write(b"PK\x03\x04")
        f.truncate(51 * MB)
    parts = package([("Feuil1", sheet(f'<row r="1">{inline("A1", "a")}</row>'))])
    for i in range(10001 - len(parts)):
        parts[f"xl/media/image{i}.png"] = ""
    w("entries_10001", parts)
    # Enciphered workbooks and older binary ones are compound files, not zips.
    header = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 16 + struct.pack("<HHH", 0x3E, 3, 0xFFFE) + b"\0" * 482
    name = lambda s: s.encode("utf-16-le").ljust(64, b"\0") + struct.pack("<H", 2 * len(s) + 2) + b"\0" * 62
    with open(os.path.join(folder, "encrypted.xlsx"), "wb") as f:
        f.write(header + name("Root Entry") + name("EncryptionInfo") + name("EncryptedPackage") + b"\0" * 4096)
    with open(os.path.join(folder, "legacy.xls"), "wb") as f:
        f.write(header + name("Root Entry") + name("Workbook") + b"\0" * 4096)
    w("zip_encrypted", package([("Feuil1", sheet(f'<row r="1">{inline("A1", "a")}</row>'))]), flags=1)
    whole = os.path.join(folder, "whole.xlsx")
    write_zip(whole, package([("Feuil1", sheet("".join(f'<row r="{r}">{inline(f"A{r}", r)}</row>'
                                                       for r in range(1, 2000))))]))
    data = open(whole, "rb").read()
    open(os.path.join(folder, "truncated.xlsx"), "wb").write(data[: len(data) // 2])
    open(os.path.join(folder, "truncated_tail.xlsx"), "wb").write(data[:-30])
    # Damaged data inside a well-formed archive.
    damaged = bytearray(data)
    damaged[len(data) // 3: len(data) // 3 + 64] = b"\x55" * 64
    open(os.path.join(folder, "damaged_data.xlsx"), "wb").write(bytes(damaged))
    open(os.path.join(folder, "not_zip.xlsx"), "wb").write(b"custid;lastname\r\n1;Ama\r\n")
    # Deep and odd XML.
    one_sheet("deep_xml", Part(DECL + f"<worksheet {NS}><sheetData>", "<x>", 100000, ""))
    odd = {
        "mismatched_tags": sheet(f'<row r="1">{inline("A1", "a")}</rows>'),
        "unquoted_attribute": sheet('<row r=1><c r="A1"><v>1</v></c></row>'),
        "unclosed": DECL + f'<worksheet {NS}><sheetData><row r="1">{inline("A1", "a")}',
        "unknown_entity": sheet(f'<row r="1">{inline("A1", "&nbsp;")}</row>'),
        "control_character": sheet(f'<row r="1">{inline("A1", "a" + chr(1))}</row>'),
        "invalid_utf8": Part(sheet(f'<row r="1">{inline("A1", "@")}</row>').encode().replace(b"@", b"\xC3\x28")),
        "utf16": Part(sheet(f'<row r="1">{inline("A1", "a")}</row>').replace("UTF-8", "UTF-16")
                      .encode("utf-16")),
        "latin1_declared": sheet(f'<row r="1">{inline("A1", "a")}</row>').replace("UTF-8", "ISO-8859-1"),
        "bad_reference": sheet('<row r="1"><c r="1A"><v>1</v></c></row>'),
        "bad_reference_a0": sheet('<row r="1"><c r="A0"><v>1</v></c></row>'),
        "bad_reference_4_letters": sheet('<row r="1"><c r="AAAA1"><v>1</v></c></row>'),
        "bad_row_number": sheet('<row r="x"><c><v>1</v></c></row>'),
        "row_zero": sheet('<row r="0"><c><v>1</v></c></row>'),
        "cell_outside_row": sheet('<c r="A1"><v>1</v></c>'),
        "row_in_row": sheet('<row r="1"><row r="2"><c r="A2"><v>1</v></c></row></row>'),
        "long_names": Part(DECL + f"<worksheet {NS}><sheetData>", "<" + "n" * 2000 + ">", 256, ""),
        "huge_attribute": Part(DECL + f'<worksheet {NS}><sheetData><row r="1" x="', "z" * 1000, 2000,
                               f'">{inline("A1", "a")}</row>{tail}'),
    }
    for name, part in odd.items():
        one_sheet(name, part)
    # Shared texts are read to their end: what follows their root is seen.
    for name, extra in (("text_after_root", "trailing"), ("two_roots", "<sst/>")):
        one_sheet(name, sheet('<row r="1"><c r="A1" t="s"><v>0</v></c></row>'), sst(["<si><t>a</t></si>"]) + extra)
    # 165 MB of filled cells from 165 KB: refused at the cell limit, long before the end.
    one_sheet("bomb_filled", Part(DECL + f"<worksheet {NS}><sheetData>", ("<row>" + "<c><v>1</v></c>" * 200 + "</row>") * 300,
                                  171, tail))
    # The measure the refusals are held to: an ordinary workbook the reader
    # takes, as large once inflated as the part limit lets a bomb grow
    # (99,999 rows of 16 texts, 1.6 million cells, 128 MB).
    cells = "".join(f'<c t="inlineStr"><is><t>Texte ordinaire {i:02d}, colonne de référence</t></is></c>'
                    for i in range(16))
    one_sheet("ordinary_large", Part(DECL + f"<worksheet {NS}><sheetData>{'<row>' + cells + '</row>'}",
                                     "<row>" + cells + "</row>", 99999, tail))
    missing = package([("Feuil1", sheet(""))])
    del missing["xl/worksheets/sheet1.xml"]
    w("missing_sheet_part", missing)
    w("too_many_sheets", package([(f"F{i}", sheet("")) for i in range(251)]))


if __name__ == "__main__":
    folder = sys.argv[1]
    good(folder)
    hostile(folder)
