#!/usr/bin/python3
# Writes the three template workbooks that the import windows open ("打开模板") into
# src/ui/import/templates/. They are kept in the repository and built into the program, which writes them
# into "Excel/" of the program folder when they are missing. Run again only to change them; it needs xlwt
# (Debian: python3-xlwt), which nothing else needs.
import os
import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "src", "ui", "import", "templates")

TEMPLATES = [
    ("template0.xls", "商品资料",
     ["商品编码", "商品名称", "品牌名称", "颜色", "规格型号", "商品条码", "计量单位", "预设入库价", "预设出库价",
      "备注说明", "库存下限", "库存上限"],
     ["S0001", "示例商品", "", "", "", "6900000000001", "个", 10, 15, "", 0, 100]),
    ("template1.xls", "往来单位",
     ["编码", "名称", "联系地址", "联系电话", "电子邮箱", "网址", "传真", "备注", "开户行", "帐号", "税号", "联系人"],
     ["C0001", "示例单位", "", "", "", "", "", "", "", "", "", ""]),
    ("template2.xls", "职员",
     ["工号", "姓名", "联系电话", "联系地址", "入职日期", "备注"],
     ["E0001", "示例职员", "", "", "2024-01-01", ""]),
]

header_style = xlwt.easyxf("font: bold on; pattern: pattern solid, fore_colour light_yellow")
text_style = xlwt.easyxf(num_format_str="@")

for name, sheet, header, example in TEMPLATES:
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet(sheet)
    for c, h in enumerate(header):
        ws.write(0, c, h, header_style)
        ws.col(c).width = 256 * max(12, 2 * len(h) + 4)
    for c, v in enumerate(example):
        if v == "":
            continue
        ws.write(1, c, v, text_style if isinstance(v, str) else xlwt.Style.default_style)
    wb.save(os.path.join(OUT, name))
