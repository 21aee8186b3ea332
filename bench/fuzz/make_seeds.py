#!/usr/bin/env python3
# Writes small .xlsx packages into seeds/ for fuzz_readers.sh: shared and inline strings, styles with date
# and zero-padded formats, sparse and unordered cells, two worksheets. Plain zipfile, no spreadsheet library.
import os
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "seeds")
os.makedirs(OUT, exist_ok=True)

NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"

ROOT_RELS = ('<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
             f'<Relationship Id="rId1" Type="{R}/officeDocument" Target="xl/workbook.xml"/></Relationships>')
WB_RELS = ('<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
           f'<Relationship Id="rId1" Type="{R}/worksheet" Target="worksheets/sheet1.xml"/>'
           f'<Relationship Id="rId2" Type="{R}/worksheet" Target="/xl/worksheets/sheet2.xml"/>'
           f'<Relationship Id="rId3" Type="{R}/sharedStrings" Target="sharedStrings.xml"/>'
           f'<Relationship Id="rId4" Type="{R}/styles" Target="styles.xml"/></Relationships>')
WORKBOOK = (f'<?xml version="1.0"?><workbook {NS} xmlns:r="{R}"><workbookPr date1904="0"/><sheets>'
            '<sheet name="商品" sheetId="1" r:id="rId1"/><sheet name="Sheet2" sheetId="2" r:id="rId2"/></sheets></workbook>')
STRINGS = (f'<?xml version="1.0"?><sst {NS}><si><t>编码</t></si><si><r><t>名</t></r><r><t>称</t></r>'
           '<rPh sb="0" eb="1"><t>ming</t></rPh></si><si><t>价格</t></si><si><t>日期</t></si><si><t>00123</t></si></sst>')
STYLES = (f'<?xml version="1.0"?><styleSheet {NS}><numFmts count="2"><numFmt numFmtId="164" formatCode="00000"/>'
          '<numFmt numFmtId="165" formatCode="yyyy/m/d h:mm"/></numFmts><cellXfs count="4"><xf numFmtId="0"/>'
          '<xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="14"/></cellXfs></styleSheet>')
SHEET1 = (f'<?xml version="1.0"?><worksheet {NS}><sheetData>'
          '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c>'
          '<c r="D1" t="s"><v>3</v></c></row>'
          '<row r="3"><c r="C3"><v>1.5</v></c><c r="A3" s="1"><v>7</v></c><c r="B3" t="inlineStr"><is><t>梨</t></is></c>'
          '<c r="D3" s="3"><v>45356</v></c></row>'
          '<row r="2"><c r="A2" t="s"><v>4</v></c><c r="B2" t="str"><f>A1</f><v>公式</v></c><c r="C2"><v>6.9E+12</v></c>'
          '<c r="D2" s="2"><v>45356.75</v></c></row>'
          '<row><c t="b"><v>1</v></c><c t="e"><v>#N/A</v></c><c t="d"><v>2024-03-05T10:00:00</v></c><c><v>-0.001</v></c></row>'
          '</sheetData></worksheet>')
SHEET2 = (f'<?xml version="1.0"?><worksheet {NS}><sheetData><row r="1"><c r="B1" t="inlineStr"><is><t>a</t></is></c>'
          '</row></sheetData></worksheet>')


def write(name, parts, method=zipfile.ZIP_DEFLATED):
    with zipfile.ZipFile(os.path.join(OUT, name), "w", method) as z:
        for path, text in parts.items():
            z.writestr(path, text.encode("utf-8"))


full = {"_rels/.rels": ROOT_RELS, "xl/workbook.xml": WORKBOOK, "xl/_rels/workbook.xml.rels": WB_RELS,
        "xl/sharedStrings.xml": STRINGS, "xl/styles.xml": STYLES, "xl/worksheets/sheet1.xml": SHEET1,
        "xl/worksheets/sheet2.xml": SHEET2}
write("full.xlsx", full)
write("nostyles.xlsx", {k: v for k, v in full.items() if k != "xl/styles.xml"})
# Stored without compression, so that mutations reach the XML itself.
write("stored.xlsx", full, zipfile.ZIP_STORED)
