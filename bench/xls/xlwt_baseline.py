#!/usr/bin/python3
"""Writes the benchmark's table with python3-xlwt and prints its figures as name: value lines.

Usage: xlwt_baseline.py FILE ROWS RUNS
"""
import datetime
import resource
import statistics
import sys
import time

import xlwt

file_name, rows, runs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
first = datetime.datetime(2026, 12, 17, 9, 5, 7)
titles = ['No.', 'Date/Time', 'Function', 'Range', 'Value', 'Unit']
date_style = xlwt.easyxf(num_format_str='yyyy-MM-dd hh:mm:ss')
text_style = xlwt.easyxf(num_format_str='@')

times = []
for _ in range(runs):
    start = time.perf_counter()
    book = xlwt.Workbook(encoding='utf-8')
    sheet = book.add_sheet('Sheet1')
    for column, title in enumerate(titles):
        sheet.write(0, column, title)
    for row in range(rows):
        stamp = (first + datetime.timedelta(seconds=row)).strftime('%Y-%m-%d %H:%M:%S')
        sheet.write(row + 1, 0, row + 1)
        sheet.write(row + 1, 1, stamp, date_style)
        sheet.write(row + 1, 2, 'DCV', text_style)
        sheet.write(row + 1, 3, '20V', text_style)
        sheet.write(row + 1, 4, '%.3f' % (row * 0.001), text_style)
        sheet.write(row + 1, 5, 'V', text_style)
    book.save(file_name)
    times.append((time.perf_counter() - start) * 1000)

print('xlwt_write_ms: %.0f' % statistics.median(times))
print('xlwt_peak_rss_mb: %.1f' % (resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024))
