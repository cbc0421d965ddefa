#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the benchmark's table with python3-xlwt and prints its figures as name: value lines.

The rows are built before the clock starts, as the other writer gets its table ready-made;
only xlwt's own work (cells into the workbook, the file) is timed, up to the file being on
disk, where the other writer's export leaves its file too.

Usage: xlwt_baseline.py FILE ROWS RUNS
"""
import datetime
import os
import resource
import statistics
import sys
import time

import xlwt

file_name, rows, runs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
first = datetime.datetime(2026, 12, 17, 9, 5, 7)
titles = ['No.', 'Date/Time', 'Function', 'Range', 'Value', 'Unit']
table = [(row + 1, (first + datetime.timedelta(seconds=row)).strftime('%Y-%m-%d %H:%M:%S'),
          'DCV', '20V', '%.3f' % (row * 0.001), 'V') for row in range(rows)]

times = []
for _ in range(runs):
    start = time.perf_counter()
    date_style = xlwt.easyxf(num_format_str='yyyy-MM-dd hh:mm:ss')
    text_style = xlwt.easyxf(num_format_str='@')
    book = xlwt.Workbook(encoding='utf-8')
    sheet = book.add_sheet('Sheet1')
    for column, title in enumerate(titles):
        sheet.write(0, column, title)
    for row, (number, stamp, function, range_, value, unit) in enumerate(table, 1):
        sheet.write(row, 0, number)
        sheet.write(row, 1, stamp, date_style)
        sheet.write(row, 2, function, text_style)
        sheet.write(row, 3, range_, text_style)
        sheet.write(row, 4, value, text_style)
        sheet.write(row, 5, unit, text_style)
    book.save(file_name)
    with open(file_name, 'rb') as saved:
        os.fsync(saved.fileno())
    times.append((time.perf_counter() - start) * 1000)

print('xlwt_write_ms: %.0f' % statistics.median(times))
print('xlwt_peak_rss_mb: %.1f' % (resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024))
