#!/usr/bin/python3
"""Reads an .xls workbook with xlrd and prints what the tests check as JSON.

Usage: read_xls.py FILE [ROW,ROW,...]   (0-based rows to list; all rows when left out)
"""
import json
import sys

import xlrd

# on_demand keeps the shared string table, which a full load releases.
book = xlrd.open_workbook(sys.argv[1], formatting_info=True, on_demand=True)
sheet = book.sheet_by_index(0)
if len(sys.argv) > 2:
    wanted = [int(r) for r in sys.argv[2].split(',') if int(r) < sheet.nrows]
else:
    wanted = range(sheet.nrows)


def cell(row, column):
    c = sheet.cell(row, column)
    xf = book.xf_list[c.xf_index]
    return {
        'type': {xlrd.XL_CELL_EMPTY: 'empty', xlrd.XL_CELL_TEXT: 'text',
                 xlrd.XL_CELL_NUMBER: 'number', xlrd.XL_CELL_DATE: 'date',
                 xlrd.XL_CELL_BOOLEAN: 'boolean',
                 xlrd.XL_CELL_ERROR: 'error', xlrd.XL_CELL_BLANK: 'blank'}[c.ctype],
        'value': c.value,
        'format': book.format_map[xf.format_key].format_str,
        'dateFormat': book.format_map[xf.format_key].type == xlrd.formatting.FDT,
    }


print(json.dumps({
    'sheets': book.nsheets,
    'name': sheet.name,
    'rows': sheet.nrows,
    'columns': sheet.ncols,
    'strings': len(book._sharedstrings),
    'cells': {str(r): [cell(r, c) for c in range(sheet.row_len(r))] for r in wanted},
    'widths': {str(c): info.width for c, info in sheet.colinfo_map.items()},
}, ensure_ascii=False))
