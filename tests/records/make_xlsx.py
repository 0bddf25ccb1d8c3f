"""Builds by hand a small XLSX workbook with what other spreadsheet programs
write: a shared-strings part under another name, rich and phonetic runs,
inline strings, cells and rows without references, empty and styled cells,
columns past Z, formulas with cached values, an error, a prefixed namespace."""
import sys
import zipfile

NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
NSR = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
PKG = 'xmlns="http://schemas.openxmlformats.org/package/2006/relationships"'
OFFICE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"

parts = {
    "[Content_Types].xml": '<?xml version="1.0" encoding="UTF-8"?>'
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '</Types>',
    "_rels/.rels": f'<?xml version="1.0" encoding="UTF-8"?><Relationships {PKG}>'
    f'<Relationship Id="rId1" Type="{OFFICE}/officeDocument" Target="xl/workbook.xml"/>'
    '</Relationships>',
    "xl/workbook.xml": f'<?xml version="1.0" encoding="UTF-8"?><workbook {NS} {NSR}><sheets>'
    '<sheet name="Liste" sheetId="1" r:id="rId7"/>'
    '<sheet name="Autre &amp; co" sheetId="2" r:id="rId3"/>'
    '</sheets></workbook>',
    "xl/_rels/workbook.xml.rels": f'<?xml version="1.0" encoding="UTF-8"?><Relationships {PKG}>'
    f'<Relationship Id="rId3" Type="{OFFICE}/worksheet" Target="worksheets/sheet1.xml"/>'
    f'<Relationship Id="rId7" Type="{OFFICE}/worksheet" Target="/xl/worksheets/data.xml"/>'
    f'<Relationship Id="rId9" Type="{OFFICE}/sharedStrings" Target="strings.xml"/>'
    '</Relationships>',
    "xl/strings.xml": f'<?xml version="1.0" encoding="UTF-8"?><sst {NS} count="5" uniqueCount="5">'
    '<si><t>lastname</t></si>'
    '<si><t>firstname</t></si>'
    '<si><r><rPr><b/></rPr><t>Ko</t></r><r><t>djo</t></r><rPh sb="0" eb="1"><t>XX</t></rPh></si>'
    '<si><t>Élodie</t></si>'
    '<si><t>line_x000D_break</t></si>'
    '</sst>',
    "xl/worksheets/data.xml": f'<?xml version="1.0" encoding="UTF-8"?><worksheet {NS}><sheetData>'
    '<row r="1"><c r="A1" s="1"/></row>'
    '<row r="2"><c r="A2" t="s"><v>0</v></c><c r="B2" t="s"><v>1</v></c>'
    '<c r="C2" t="inlineStr"><is><t>custid</t></is></c>'
    '<c r="E2" t="inlineStr"><is><t>lastname</t></is></c>'
    '<c r="AA2" t="inlineStr"><is><t>far</t></is></c></row>'
    '<row r="3"><c r="A3" t="s"><v>2</v></c><c r="B3" t="s"><v>3</v></c><c r="C3"><v>12</v></c>'
    '<c r="D3"><v>3.5</v></c><c r="E3" t="b"><v>1</v></c><c r="AA3" t="inlineStr"><is><t>z</t></is></c></row>'
    '<row><c t="inlineStr"><is><t>Ama</t></is></c><c/><c><f>1+1</f><v>2</v></c>'
    '<c r="E4" t="e"><v>#N/A</v></c></row>'
    '<row r="5" customHeight="1"/>'
    '<row r="6"><c r="B6" t="s"><v>4</v></c><c r="C6"><v>1E3</v></c></row>'
    '<row r="7"><c r="A7" t="str"><f>UPPER("calc")</f><v>calc</v></c>'
    '<c r="B7" t="inlineStr"><is><r><t>Ri</t></r><r><t>ch</t></r></is></c></row>'
    '</sheetData></worksheet>',
    "xl/worksheets/sheet1.xml": '<?xml version="1.0" encoding="UTF-8"?>'
    '<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData>'
    '<x:row r="1"><x:c r="A1" t="inlineStr"><x:is><x:t>a</x:t></x:is></x:c></x:row>'
    '<x:row r="2"><x:c r="A2"><x:v>1</x:v></x:c></x:row>'
    '</x:sheetData></x:worksheet>',
}

with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for name, text in parts.items():
        z.writestr(name, text)
