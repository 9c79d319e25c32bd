#!/usr/bin/env python3
"""Writes tests/fixtures/import/xlsx/filled.xlsx: a filled-in import template laid out the way
spreadsheet programs save one (shared strings, numbers as numbers, a styles part, rows with
spans), independent of the project's own writer. Run it again only to change the fixture."""
import pathlib
import zipfile

ROOT = pathlib.Path(__file__).resolve().parents[4]
OUT = ROOT / "tests/fixtures/import/xlsx/filled.xlsx"
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"

SHEETS = {
    "Instructions": [["Kestrune — import template"]],
    "Teachers": [["Name", "Code", "Email"], ["e.g. Marie Curie", "MC", "marie@example.org"],
                 ["Ada Lovelace", "AL", "ada@example.org"], ["Grace Hopper", "GH", None],
                 ["Alan Turing", "AT", "alan@example.org"]],
    "Rooms": [["Name", "Capacity"], ["e.g. Room 101", 30], ["Room 101", 30], ["Lab", "24,5"], ["Gym", None]],
    "Courses": [["Name"], ["e.g. Year 7"], ["Year 7"], ["Year 8"], ["Year 9"]],
    "Lectures": [["Course", "Group", "Subject", "Teacher", "Room", "Hours per week"],
                 ["e.g. Year 7", "7A", "Mathematics", "MC", "Room 101", 4],
                 ["Year 7", "7A", "Mathematics", "AL", "Room 101", 4],
                 ["Year 7", "7B", "Mathematics", "al", "Room 101", 4],
                 ["Year 7", "7A", "Art", "GH", "Lab", 2],
                 ["year 7", "7A", "Art", "Alan Turing", None, 1],
                 ["Year 8", None, "Physics", "AT", "Lab", 3],
                 ["Year 8", None, "Music", None, None, None]],
}


def column_letters(index):
    letters = ""
    index += 1
    while index:
        index, rest = divmod(index - 1, 26)
        letters = chr(65 + rest) + letters
    return letters


def main():
    strings = []

    def shared(text):
        if text not in strings:
            strings.append(text)
        return strings.index(text)

    sheets = []
    for rows in SHEETS.values():
        xml_rows = []
        for r, row in enumerate(rows, start=1):
            cells = []
            for c, value in enumerate(row):
                ref = f"{column_letters(c)}{r}"
                if value is None:
                    continue
                if isinstance(value, int):
                    cells.append(f'<c r="{ref}"><v>{value}</v></c>')
                else:
                    cells.append(f'<c r="{ref}" t="s"><v>{shared(value)}</v></c>')
            xml_rows.append(f'<row r="{r}" spans="1:{len(row)}">{"".join(cells)}</row>')
        sheets.append(f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n<worksheet xmlns="{MAIN}" '
                      f'xmlns:r="{REL}"><sheetData>{"".join(xml_rows)}</sheetData></worksheet>')

    def escape(text):
        return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")

    sst = "".join(f"<si><t>{escape(s)}</t></si>" for s in strings)
    parts = {
        "[Content_Types].xml": '<?xml version="1.0" encoding="UTF-8"?><Types '
        'xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" '
        'ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" '
        'ContentType="application/xml"/></Types>',
        "_rels/.rels": '<?xml version="1.0" encoding="UTF-8"?><Relationships '
        'xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" '
        f'Type="{REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>',
        "xl/workbook.xml": f'<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="{MAIN}" xmlns:r="{REL}"><sheets>'
        + "".join(f'<sheet name="{name}" sheetId="{i}" r:id="rId{i}"/>' for i, name in enumerate(SHEETS, start=1))
        + "</sheets></workbook>",
        "xl/_rels/workbook.xml.rels": '<?xml version="1.0" encoding="UTF-8"?><Relationships '
        'xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        + "".join(f'<Relationship Id="rId{i}" Type="{REL}/worksheet" Target="worksheets/sheet{i}.xml"/>'
                  for i in range(1, len(SHEETS) + 1))
        + f'<Relationship Id="rId{len(SHEETS) + 1}" Type="{REL}/sharedStrings" Target="sharedStrings.xml"/>'
        "</Relationships>",
        "xl/sharedStrings.xml": f'<?xml version="1.0" encoding="UTF-8"?><sst xmlns="{MAIN}" count="{len(strings)}" '
        f'uniqueCount="{len(strings)}">{sst}</sst>',
    }
    for i, xml in enumerate(sheets, start=1):
        parts[f"xl/worksheets/sheet{i}.xml"] = xml
    with zipfile.ZipFile(OUT, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, xml in parts.items():
            info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, xml.encode("utf-8"))


if __name__ == "__main__":
    main()
