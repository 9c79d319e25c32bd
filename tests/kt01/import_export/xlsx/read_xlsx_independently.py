#!/usr/bin/env python3
"""Reads a workbook with nothing but the standard library, as a check independent of the
project's own reader: every part must be well-formed XML, every part the content types, the
package relationships and the workbook relationships name must exist, every style index a
cell uses must exist in the styles part, every cell and merged range must lie inside the sheet's
dimension, and no two merged ranges of a sheet may overlap. Prints the sheets as JSON, {"name": [[cell, ...], ...]},
and exits non-zero with a message on the first problem.

    read_xlsx_independently.py WORKBOOK.xlsx
"""
import json
import posixpath
import sys
import xml.etree.ElementTree as ET
import zipfile

MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
PKG_REL = "{http://schemas.openxmlformats.org/package/2006/relationships}"
TYPES = "{http://schemas.openxmlformats.org/package/2006/content-types}"
DOC_REL = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def column_index(reference):
    letters = "".join(ch for ch in reference if ch.isalpha())
    index = 0
    for ch in letters:
        index = index * 26 + ord(ch) - ord("A") + 1
    return index - 1


def cell_position(reference):
    digits = "".join(ch for ch in reference if ch.isdigit())
    return int(digits) - 1, column_index(reference)


def check_layout(name, worksheet):
    """Cells and merges inside the dimension; merged ranges that share no cell."""
    dimension = worksheet.find(MAIN + "dimension")
    corners = dimension.get("ref").split(":") if dimension is not None else []
    first, last = (cell_position(corners[0]), cell_position(corners[-1])) if corners else (None, None)

    def inside(reference):
        row, column = cell_position(reference)
        return last is not None and first[0] <= row <= last[0] and first[1] <= column <= last[1]

    for cell in worksheet.iter(MAIN + "c"):
        if not inside(cell.get("r")):
            fail(f"{name}: cell {cell.get('r')} lies outside the dimension")
    ranges = []
    for merge in worksheet.iter(MAIN + "mergeCell"):
        start, end = merge.get("ref").split(":")
        if not inside(start) or not inside(end):
            fail(f"{name}: merged range {merge.get('ref')} lies outside the dimension")
        (top, left), (bottom, right) = cell_position(start), cell_position(end)
        for other, (otop, oleft, obottom, oright) in ranges:
            if top <= obottom and otop <= bottom and left <= oright and oleft <= right:
                fail(f"{name}: merged ranges {other} and {merge.get('ref')} overlap")
        ranges.append((merge.get("ref"), (top, left, bottom, right)))


def main():
    if len(sys.argv) != 2:
        fail(__doc__)
    with zipfile.ZipFile(sys.argv[1]) as archive:
        bad = archive.testzip()
        if bad:
            fail(f"damaged entry {bad}")
        parts = {}
        for name in archive.namelist():
            try:
                parts[name] = ET.fromstring(archive.read(name))
            except ET.ParseError as error:
                fail(f"{name}: {error}")

    def need(name):
        if name not in parts:
            fail(f"missing part {name}")
        return parts[name]

    for override in need("[Content_Types].xml").iter(TYPES + "Override"):
        need(override.get("PartName").lstrip("/"))
    office = [r for r in need("_rels/.rels").iter(PKG_REL + "Relationship") if r.get("Type").endswith("/officeDocument")]
    if len(office) != 1:
        fail("the package does not name exactly one workbook")
    workbook_name = office[0].get("Target").lstrip("/")
    targets = {r.get("Id"): posixpath.join(posixpath.dirname(workbook_name), r.get("Target"))
               for r in need("xl/_rels/workbook.xml.rels").iter(PKG_REL + "Relationship")}
    for target in targets.values():
        need(target)
    xfs = need("xl/styles.xml").find(MAIN + "cellXfs")
    style_count = len(xfs.findall(MAIN + "xf"))
    if int(xfs.get("count")) != style_count:
        fail("the count of cellXfs does not match its entries")

    sheets = {}
    for sheet in need(workbook_name).iter(MAIN + "sheet"):
        worksheet = need(targets[sheet.get(DOC_REL + "id")])
        check_layout(sheet.get("name"), worksheet)
        rows = []
        for row in worksheet.iter(MAIN + "row"):
            index = int(row.get("r")) - 1
            while len(rows) <= index:
                rows.append([])
            for cell in row.iter(MAIN + "c"):
                if int(cell.get("s", "0")) >= style_count:
                    fail(f"cell {cell.get('r')} uses a style that does not exist")
                column = column_index(cell.get("r"))
                text = "".join(t.text or "" for t in cell.iter(MAIN + "t"))
                cells = rows[index]
                while len(cells) <= column:
                    cells.append("")
                cells[column] = text
        sheets[sheet.get("name")] = rows
    json.dump(sheets, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
