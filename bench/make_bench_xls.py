#!/usr/bin/python3
# Writes the .xls workbook of bench_import: the same 100,000 products as its .xlsx, on two worksheets of
# 50,000 rows (a BIFF8 worksheet holds at most 65,536 rows). Needs xlwt (Debian: python3-xlwt), which only
# this script uses; it is not part of the build.
#
#   bench/make_bench_xls.py OUT.xls
import sys
import xlwt

NAMES = ["螺丝", "轴承", "电机", "阀门", "管件", "垫片", "齿轮", "弹簧"]
HEADER = ["商品编码", "商品名称", "规格型号", "计量单位", "商品条码", "预设入库价", "预设出库价"]

wb = xlwt.Workbook(encoding="utf-8")
for part in range(2):
    ws = wb.add_sheet("商品%d" % (part + 1))
    for c, h in enumerate(HEADER):
        ws.write(0, c, h)
    for r in range(1, 50001):
        i = part * 50000 + r
        row = ws.row(r)
        row.write(0, "S%06d" % i)
        row.write(1, "%s%d" % (NAMES[i % 8], i))
        row.write(2, "M%d" % (i % 50))
        row.write(3, "个")
        row.write(4, 6900000000000 + i)
        row.write(5, (i % 1000) * 0.25)
        row.write(6, (i % 1000) * 0.5)
        if r % 1000 == 0:
            ws.flush_row_data()
wb.save(sys.argv[1])
