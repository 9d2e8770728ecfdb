#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
# Reads a workbook with openpyxl and prints it as JSON: read_xlsx.py FILE
# {"images": N, "sheets": [{"name": …, "merged": ["A1:C1", …], "rows": N,
#   "cells": {"A1": {"value": …, "type": "n"|"s"|"d"|"b"|"f", "format": …,
#                    "bold": …, "fill": "FFRRGGBB"|null}}}]}
import datetime
import json
import sys
import zipfile

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
sheets = []
for sheet in book.worksheets:
    cells = {}
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is None:
                continue
            value = cell.value
            if isinstance(value, (datetime.datetime, datetime.date, datetime.time)):
                value = value.isoformat()
            fill = cell.fill.fgColor.rgb if cell.fill is not None and cell.fill.fill_type == "solid" else None
            cells[cell.coordinate] = {
                "value": value,
                "type": cell.data_type,
                "format": cell.number_format,
                "bold": bool(cell.font.b),
                "fill": fill if isinstance(fill, str) else None,
            }
    sheets.append({
        "name": sheet.title,
        "merged": sorted(str(merged) for merged in sheet.merged_cells.ranges),

        "rows": sheet.max_row,
        "cells": cells,
    })
with zipfile.ZipFile(sys.argv[1]) as archive:
    images = [name for name in archive.namelist() if name.startswith("xl/media/")]
print(json.dumps({"sheets": sheets, "images": len(images)}))
