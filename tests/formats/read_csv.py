#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
# Reads a CSV file with Python's csv module and prints its rows as JSON:
# read_csv.py FILE [DELIMITER]
import csv
import json
import sys

with open(sys.argv[1], newline="", encoding="utf-8") as file:
    delimiter = sys.argv[2] if len(sys.argv) > 2 else ","
    print(json.dumps(list(csv.reader(file, delimiter=delimiter, strict=True))))
