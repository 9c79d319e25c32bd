#!/usr/bin/env python3
"""Reads a workbook with nothing but the standard library, as a check independent of the
project's own reader: every part must be well-formed XML, every part the content types, the
package relationships and the workbook relationships name must exist, and every style index a
cell uses must exist in the styles part. Prints the sheets as JSON, {"name": [[cell, ...], ...]},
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
