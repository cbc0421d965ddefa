#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads an .xls workbook with xlrd and prints what the tests check as JSON.

Usage: read_xls.py FILE [ROW,ROW,...]   the first sheet: 0-based rows to list (all when left out)
       read_xls.py --all FILE           every sheet: its name, the values of every row, and
                                        per column the cell types and formats below the header
A date cell's value is its day number; "dateTime" (and, with --all, the value) is the date as
"yyyy-MM-dd hh:mm:ss" text.
"""
import json
import sys

import xlrd

TYPES = {xlrd.XL_CELL_EMPTY: 'empty', xlrd.XL_CELL_TEXT: 'text', xlrd.XL_CELL_NUMBER: 'number',
         xlrd.XL_CELL_DATE: 'date', xlrd.XL_CELL_BOOLEAN: 'boolean', xlrd.XL_CELL_ERROR: 'error',
         xlrd.XL_CELL_BLANK: 'blank'}

whole = sys.argv[1] == '--all'
file_name = sys.argv[2] if whole else sys.argv[1]
# on_demand keeps the shared string table, which a full load releases.
book = xlrd.open_workbook(file_name, formatting_info=True, on_demand=True)


def date_time_text(value):
    return xlrd.xldate.xldate_as_datetime(value, book.datemode).strftime('%Y-%m-%d %H:%M:%S')


def cell(sheet, row, column):
    c = sheet.cell(row, column)
    xf = book.xf_list[c.xf_index]
    found = {
        'type': TYPES[c.ctype],
        'value': c.value,
        'format': book.format_map[xf.format_key].format_str,
        'dateFormat': book.format_map[xf.format_key].type == xlrd.formatting.FDT,
    }
    if c.ctype == xlrd.XL_CELL_DATE:
        found['dateTime'] = date_time_text(c.value)
    return found


def row_values(sheet, row):
    return [date_time_text(c.value) if c.ctype == xlrd.XL_CELL_DATE else c.value
            for c in sheet.row(row)]


if whole:
    sheets = []
    for sheet in book.sheets():
        kinds = {}
        for row in range(1, sheet.nrows):
            for column in range(sheet.row_len(row)):
                c = cell(sheet, row, column)
                kinds.setdefault(str(column), set()).add(c['type'] + ' ' + c['format'])
        sheets.append({
            'name': sheet.name,
            'rows': sheet.nrows,
            'values': [row_values(sheet, row) for row in range(sheet.nrows)],
            'kinds': {column: sorted(found) for column, found in kinds.items()},
            'widths': {str(c): info.width for c, info in sheet.colinfo_map.items()},
        })
    print(json.dumps({'strings': len(book._sharedstrings), 'sheets': sheets}, ensure_ascii=False))
    sys.exit(0)

sheet = book.sheet_by_index(0)
if len(sys.argv) > 2:
    wanted = [int(r) for r in sys.argv[2].split(',') if int(r) < sheet.nrows]
else:
    wanted = range(sheet.nrows)

print(json.dumps({
    'sheets': book.nsheets,
    'name': sheet.name,
    'rows': sheet.nrows,
    'columns': sheet.ncols,
    'strings': len(book._sharedstrings),
    'cells': {str(r): [cell(sheet, r, c) for c in range(sheet.row_len(r))] for r in wanted},
    'widths': {str(c): info.width for c, info in sheet.colinfo_map.items()},
}, ensure_ascii=False))
