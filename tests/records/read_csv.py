#!/usr/bin/env python3
# Reads a CSV file as a spreadsheet's importer would, with Python's csv module, and prints each
# row's fields as hexadecimal UTF-8, so that the caller sees every byte whatever its locale.
import csv
import sys

with open(sys.argv[1], encoding="utf-8-sig", newline="") as file:
    for row in csv.reader(file, strict=True):
        print(" ".join(field.encode("utf-8").hex() or "-" for field in row))
