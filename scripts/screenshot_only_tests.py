#!/usr/bin/env python3
"""Lists the tests that save a screenshot and check nothing else, and fails when there is one.

A test that only asserts that a PNG was written cannot fail for anything the picture shows. Each
test under tests/ that saves a screenshot (saveScreenshot, or a fixture's screenshot()) must also
assert something other than the saving: what the picture is there to show. Usage:

    scripts/screenshot_only_tests.py [tests-folder]
"""
import pathlib
import re
import sys

TEST_START = re.compile(r'\b(TEST|TEST_F|TEST_P|TYPED_TEST)\s*\(\s*(\w+)\s*,\s*(\w+)\s*\)')
ASSERTION = re.compile(r'\b(EXPECT_\w+|ASSERT_\w+|QTRY_\w+|QVERIFY\w*|QCOMPARE\w*|ADD_FAILURE|FAIL|GTEST_SKIP)\b')
SAVES_SCREENSHOT = re.compile(r'\bsaveScreenshot\s*\(|\bscreenshot\s*\(')


def in_number(text, i):
    """Whether the quote at i separates digits (1'000) rather than opening a character literal."""
    j = i
    while j > 0 and (text[j - 1].isalnum() or text[j - 1] in "'_."):
        j -= 1
    return j < i and text[j].isdigit()


def code_only(text):
    """The text with comments, string and character literals blanked (lines and offsets kept)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            end = text.find('\n', i)
            end = n if end < 0 else end
            out.append(' ' * (end - i))
            i = end
        elif text.startswith('/*', i):
            end = text.find('*/', i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r'[^\n]', ' ', text[i:end]))
            i = end
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            open_paren = text.find('(', i)
            delimiter = text[i + 2:open_paren]
            end = text.find(')' + delimiter + '"', open_paren)
            end = n if end < 0 else end + len(delimiter) + 2
            out.append('""' + re.sub(r'[^\n]', ' ', text[i + 2:end]))
            i = end
        elif c == '"' or (c == "'" and not in_number(text, i)):
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == '\\' else 1
            out.append(c + ' ' * (j - i - 1) + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def balanced(text, start, open_char, close_char):
    """The text from the bracket at or after start to its matching close."""
    begin = text.index(open_char, start)
    depth = 0
    for j in range(begin, len(text)):
        if text[j] == open_char:
            depth += 1
        elif text[j] == close_char:
            depth -= 1
            if depth == 0:
                return text[begin:j + 1]
    return text[begin:]


def screenshot_only_tests(root):
    for path in sorted(pathlib.Path(root).rglob('*.cpp')):
        code = code_only(path.read_text(encoding='utf-8'))
        for test in TEST_START.finditer(code):
            body = balanced(code, test.end(), '{', '}')
            if not SAVES_SCREENSHOT.search(body):
                continue
            assertions = [balanced(body, m.end(), '(', ')') for m in ASSERTION.finditer(body)]
            if all(SAVES_SCREENSHOT.search(a) for a in assertions):
                line = code.count('\n', 0, test.start()) + 1
                yield f'{path}:{line}: {test.group(2)}.{test.group(3)}'


def main():
    found = list(screenshot_only_tests(sys.argv[1] if len(sys.argv) > 1 else 'tests'))
    for entry in found:
        print(entry)
    if found:
        print(f'{len(found)} test(s) check nothing but the saving of a screenshot', file=sys.stderr)
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
