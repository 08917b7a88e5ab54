#!/usr/bin/python3
"""Reads a workbook with Debian's xlrd (a reader independent of the converter) and writes what it
sees to OUT in UTF-8, one item per line:

    stream <name>                       each stream of the compound file
    sheet <name> <rows> <columns>       the used range from the sheet's DIMENSIONS record
    <row> <column> number <value>       repr() of the float
    <row> <column> text <text>          tab, CR, LF and backslash escaped as \\t \\r \\n \\\\

Empty cells are not listed. Any failure is written as "error: ...". OUT appears only when it is
complete (written beside it, then renamed), so a caller can wait for it.

Usage: /usr/bin/python3 read_workbook.py WORKBOOK OUT
"""
import os
import sys
import traceback

import xlrd
import xlrd.compdoc


def escape(text):
    return (text.replace("\\", "\\\\").replace("\t", "\\t").replace("\r", "\\r").replace("\n", "\\n"))


def describe(path):
    with open(path, "rb") as f:
        data = f.read()
    lines = []
    doc = xlrd.compdoc.CompDoc(data, logfile=open(os.devnull, "w"))
    for entry in doc.dirlist:
        if entry.etype == 2:  # a stream
            lines.append("stream %s" % entry.name)
    book = xlrd.open_workbook(file_contents=data, logfile=open(os.devnull, "w"))
    for sheet in book.sheets():
        lines.append("sheet %s %d %d" % (sheet.name, sheet._dimnrows, sheet._dimncols))
        for row in range(sheet.nrows):
            for col in range(sheet.ncols):
                cell = sheet.cell(row, col)
                if cell.ctype == xlrd.XL_CELL_NUMBER:
                    lines.append("%d %d number %r" % (row, col, cell.value))
                elif cell.ctype == xlrd.XL_CELL_TEXT:
                    lines.append("%d %d text %s" % (row, col, escape(cell.value)))
                elif cell.ctype not in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    lines.append("%d %d type%d %r" % (row, col, cell.ctype, cell.value))
    return "".join(line + "\n" for line in lines)


def main():
    workbook, out = sys.argv[1], sys.argv[2]
    try:
        text = describe(workbook)
    except Exception:
        text = "error: " + traceback.format_exc()
    with open(out + ".part", "w", encoding="utf-8", newline="") as f:
        f.write(text)
    os.replace(out + ".part", out)


if __name__ == "__main__":
    main()
