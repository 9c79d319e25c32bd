#!/usr/bin/env python3
"""Checks scripts/gen_messages.py: what it accepts, what it refuses and what it writes.

Usage: gen_messages_test.py <path of gen_messages.py>
"""

import json
import os
import subprocess
import sys
import tempfile
import unittest

GENERATOR = None

ENGLISH = {
    "@@locale": "en",
    "delete": "Delete",
    "canvasToolbarSaved": {"values": "t", "text": "Saved: {1}"},
    "solverMovedItem": {"values": "t, n, n, n, n", "text": "{1}: Day {2} slot {3} → Day {4} slot {5}"},
    "courseConfigLecturesCount": {"values": "n", "count": 1, "text": "{P}",
                                  "one": "1 lecture", "other": "{1} lectures"},
}

FRENCH = {
    "@@locale": "fr",
    "delete": "Supprimer",
    "canvasToolbarSaved": "Enregistré : {1}",
    "solverMovedItem": "{1} : jour {2} créneau {3} → jour {4} créneau {5}",
    "courseConfigLecturesCount": {"text": "{P}", "one": "{1} cours", "other": "{1} cours"},
}


def with_change(base, key, value):
    changed = json.loads(json.dumps(base))
    if value is None:
        del changed[key]
    else:
        changed[key] = value
    return changed


class GeneratorTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.input = os.path.join(self.folder.name, "i18n")
        self.output = os.path.join(self.folder.name, "out")
        os.makedirs(self.input)

    def tearDown(self):
        self.folder.cleanup()

    def run_generator(self, english, french):
        for code, data in (("en", english), ("fr", french)):
            with open(os.path.join(self.input, f"{code}.json"), "w", encoding="utf-8") as handle:
                json.dump(data, handle, ensure_ascii=False)
        return subprocess.run([sys.executable, GENERATOR, "--input", self.input, "--output", self.output,
                               "--languages", "en", "fr"], capture_output=True, text=True)

    def assert_refused(self, french, *fragments, english=ENGLISH):
        result = self.run_generator(english, french)
        self.assertEqual(result.returncode, 1, result.stderr)
        for fragment in fragments:
            self.assertIn(fragment, result.stderr)

    def read_output(self, name):
        with open(os.path.join(self.output, name), encoding="utf-8") as handle:
            return handle.read()

    def test_accepts_a_complete_catalogue_and_writes_the_accessors(self):
        result = self.run_generator(ENGLISH, FRENCH)
        self.assertEqual(result.returncode, 0, result.stderr)
        header = self.read_output("messages.h")
        self.assertIn("QString delete_() const;", header)
        self.assertIn("QString canvasToolbarSaved(const MessageValue& value1) const;", header)
        self.assertIn("QString solverMovedItem(const MessageValue& value1, qint64 value2, qint64 value3, "
                      "qint64 value4, qint64 value5) const;", header)
        self.assertIn("class SFr final : public S", header)
        self.assertIn('u"Supprimer", 9', self.read_output("messages_fr.cpp"))
        self.assertIn("\\u2192", self.read_output("messages_en.cpp"))

    def test_leaves_unchanged_output_untouched(self):
        self.run_generator(ENGLISH, FRENCH)
        path = os.path.join(self.output, "messages.h")
        os.utime(path, (1, 1))
        self.assertEqual(self.run_generator(ENGLISH, FRENCH).returncode, 0)
        self.assertEqual(os.stat(path).st_mtime, 1)

    def test_refuses_a_missing_key(self):
        self.assert_refused(with_change(FRENCH, "delete", None), "fr.json: missing keys: delete")

    def test_refuses_an_unknown_key(self):
        self.assert_refused(with_change(FRENCH, "deleet", "Supprimer"), "deleet")

    def test_refuses_changed_values(self):
        cases = [
            ("canvasToolbarSaved", "Enregistré : {2}"),
            ("canvasToolbarSaved", "Enregistré"),
            ("canvasToolbarSaved", {"values": "n", "text": "Enregistré : {1}"}),
            ("solverMovedItem", "{1} : jour {2} créneau {3} → jour {4}"),
            ("courseConfigLecturesCount", {"count": 2, "text": "{P}", "one": "{1}", "other": "{1}"}),
        ]
        for key, entry in cases:
            with self.subTest(entry=entry):
                self.assert_refused(with_change(FRENCH, key, entry), f"fr.json: {key}")

    def test_refuses_broken_plural_messages(self):
        cases = [
            {"text": "{P}", "one": "{1} cours"},
            {"text": "{1} cours", "one": "{1} cours", "other": "{1} cours"},
            "{1} cours",
        ]
        for entry in cases:
            with self.subTest(entry=entry):
                self.assert_refused(with_change(FRENCH, "courseConfigLecturesCount", entry),
                                    "fr.json: courseConfigLecturesCount")

    def test_accepts_a_zero_form_in_one_language_only(self):
        entry = {"text": "{P}", "zero": "aucun cours", "one": "{1} cours", "other": "{1} cours"}
        result = self.run_generator(ENGLISH, with_change(FRENCH, "courseConfigLecturesCount", entry))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn('u"aucun cours", 11), true', self.read_output("messages_fr.cpp"))

    def test_refuses_empty_texts_and_values_in_constants(self):
        self.assert_refused(with_change(FRENCH, "delete", " "), "fr.json: delete: is empty")
        self.assert_refused(with_change(FRENCH, "delete", "Supprimer {1}"), "takes no values")
        self.assert_refused(with_change(FRENCH, "canvasToolbarSaved", ""), "is empty")

    def test_refuses_a_file_of_another_language(self):
        self.assert_refused(with_change(FRENCH, "@@locale", "de"), '"@@locale" must be "fr"')

    def test_refuses_undeclared_english_values(self):
        english = with_change(ENGLISH, "canvasToolbarSaved", {"text": "Saved: {1}"})
        self.assert_refused(FRENCH, 'must declare its "values"', english=english)


if __name__ == "__main__":
    GENERATOR = sys.argv.pop(1)
    unittest.main()
