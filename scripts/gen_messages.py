#!/usr/bin/env python3
"""Generates the message catalogue (class S and one class per language) from assets/i18n/<code>.json.

Each message file is one JSON object. "@@locale" names the file's language; every other member is a
message key, in the order the accessors are generated (the English file decides the order):

  "add": "Add"                                        a constant message
  "canvasToolbarSaved": {"values": "t", "text": "Saved: {1}"}
                                                      a message with values
  "courseConfigLecturesCount": {"values": "n", "count": 1, "text": "{P}",
                                "zero": "...", "one": "1 lecture", "other": "{1} lectures"}
                                                      a plural message ("zero" is optional)

"values" lists the kinds of the values in the order the function takes them: n is a whole number,
t is any value (a text, or a number in its ordinary text form). {1}, {2}, ... place the values and
{P} places the chosen plural form; "count" is the position of the value that chooses the form.
A key that is a C++ keyword gets a trailing underscore in C++ (delete -> delete_()).
Kinds and count are declared in the English file; another language may repeat them but must not
change them. Every language must answer every English key with the same kind of message, must use
every value (in the text or in its plural forms) and no other, and must not leave a text empty.
Any violation is reported and the script exits with status 1, which fails the build.
"""

import argparse
import collections
import json
import os
import re
import sys

REFERENCE_LANGUAGE = "en"
PLACEHOLDER = re.compile(r"\{([^{}]*)\}")
FORMS = ("zero", "one", "other")


# Keys that are C++ keywords get a trailing underscore in C++ (delete -> delete_), as protobuf does.
CXX_KEYWORDS = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case",
    "catch", "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const", "consteval",
    "constexpr", "constinit", "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype",
    "default", "delete", "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern",
    "false", "float", "for", "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new",
    "noexcept", "not", "not_eq", "nullptr", "operator", "or", "or_eq", "private", "protected", "public",
    "register", "reinterpret_cast", "requires", "return", "short", "signed", "sizeof", "static",
    "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local", "throw", "true",
    "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void", "volatile",
    "wchar_t", "while", "xor", "xor_eq", "emit", "signals", "slots", "foreach",
}


def accessor_name(key):
    return key + "_" if key in CXX_KEYWORDS else key


class CatalogueError(Exception):
    pass


class Message:
    """One message as declared by the reference language."""

    def __init__(self, key, kinds=(), count=None, plural=False):
        self.key = key
        self.kinds = tuple(kinds)
        self.count = count
        self.plural = plural

    @property
    def constant(self):
        return not self.kinds


# ---------------------------------------------------------------------------------------------
# Reading and checking the message files


def load_file(path):
    def no_duplicates(pairs):
        seen = collections.OrderedDict()
        for name, value in pairs:
            if name in seen:
                raise CatalogueError(f"{path}: key '{name}' appears twice")
            seen[name] = value
        return seen

    try:
        with open(path, encoding="utf-8") as handle:
            data = json.load(handle, object_pairs_hook=no_duplicates)
    except OSError as error:
        raise CatalogueError(f"{path}: cannot read: {error}")
    except json.JSONDecodeError as error:
        raise CatalogueError(f"{path}: invalid JSON: {error}")
    if not isinstance(data, dict):
        raise CatalogueError(f"{path}: the top level must be an object")
    return data


def parse_kinds(where, text):
    if not isinstance(text, str):
        raise CatalogueError(f"{where}: \"values\" must be a text such as \"t, n\"")
    kinds = [part.strip() for part in text.split(",")]
    if not kinds or any(kind not in ("n", "t") for kind in kinds):
        raise CatalogueError(f"{where}: \"values\" must list n or t separated by commas, not '{text}'")
    return kinds


def declare_message(key, entry):
    """The message declared by the reference language's entry."""
    where = f"{REFERENCE_LANGUAGE}.json: {key}"
    if isinstance(entry, str):
        return Message(key)
    if not isinstance(entry, dict):
        raise CatalogueError(f"{where}: must be a text or an object")
    if "values" not in entry:
        raise CatalogueError(f"{where}: a message object must declare its \"values\"")
    kinds = parse_kinds(where, entry["values"])
    plural = any(form in entry for form in FORMS)
    count = None
    if plural:
        count = entry.get("count")
        if not isinstance(count, int) or isinstance(count, bool) or not 1 <= count <= len(kinds):
            raise CatalogueError(f"{where}: \"count\" must be the position of a value (1 to {len(kinds)})")
        if kinds[count - 1] != "n":
            raise CatalogueError(f"{where}: the count value must be a whole number (n)")
    elif "count" in entry:
        raise CatalogueError(f"{where}: \"count\" belongs to plural messages only")
    return Message(key, kinds, count, plural)


def placeholders(text):
    return [match.group(1) for match in PLACEHOLDER.finditer(text)]


def check_text(where, text, allow_plural_slot):
    if not isinstance(text, str):
        raise CatalogueError(f"{where}: must be a text")
    if not text.strip():
        raise CatalogueError(f"{where}: is empty")
    slots = placeholders(text)
    for slot in slots:
        if slot == "P" and allow_plural_slot:
            continue
        if not slot.isdigit():
            raise CatalogueError(f"{where}: unknown placeholder {{{slot}}}")
    if allow_plural_slot and slots.count("P") != 1:
        raise CatalogueError(f"{where}: the text must hold {{P}} exactly once")
    return {int(slot) for slot in slots if slot.isdigit()}


def check_entry(language, message, entry):
    """Checks one language's entry against the declared message; returns its texts."""
    where = f"{language}.json: {message.key}"
    if message.constant:
        if not isinstance(entry, str):
            raise CatalogueError(f"{where}: must be a constant text like the English one")
        if not entry.strip():
            raise CatalogueError(f"{where}: is empty")
        if any(slot.isdigit() or slot == "P" for slot in placeholders(entry)):
            raise CatalogueError(f"{where}: a constant message takes no values")
        return {"text": entry}

    if isinstance(entry, str) and not message.plural:
        entry = {"text": entry}
    if not isinstance(entry, dict):
        raise CatalogueError(f"{where}: must be an object with its plural forms")
    allowed = {"values", "count", "text"} | (set(FORMS) if message.plural else set())
    unknown = set(entry) - allowed
    if unknown:
        raise CatalogueError(f"{where}: unknown members {sorted(unknown)}")
    if "values" in entry and parse_kinds(where, entry["values"]) != list(message.kinds):
        raise CatalogueError(f"{where}: changes the values of the message "
                             f"(English: {', '.join(message.kinds)})")
    if "count" in entry and entry["count"] != message.count:
        raise CatalogueError(f"{where}: changes the count value of the message")
    if "text" not in entry:
        raise CatalogueError(f"{where}: has no \"text\"")

    used = check_text(f"{where}.text", entry["text"], message.plural)
    texts = {"text": entry["text"]}
    if message.plural:
        for form in FORMS:
            if form not in entry:
                if form != "zero":
                    raise CatalogueError(f"{where}: has no \"{form}\" form")
                continue
            used |= check_text(f"{where}.{form}", entry[form], False)
            texts[form] = entry[form]
    expected = set(range(1, len(message.kinds) + 1))
    if used != expected:
        raise CatalogueError(f"{where}: uses the values {sorted(used)} instead of {sorted(expected)}")
    return texts


def read_catalogue(input_dir, languages):
    """Returns the declared messages and, per language, the texts of every message."""
    if REFERENCE_LANGUAGE not in languages:
        raise CatalogueError(f"the languages must include '{REFERENCE_LANGUAGE}'")
    files = {code: load_file(os.path.join(input_dir, f"{code}.json")) for code in languages}
    for code, data in files.items():
        if data.get("@@locale") != code:
            raise CatalogueError(f"{code}.json: \"@@locale\" must be \"{code}\"")

    reference = files[REFERENCE_LANGUAGE]
    messages = [declare_message(key, entry) for key, entry in reference.items() if key != "@@locale"]
    for message in messages:
        if not re.fullmatch(r"[a-z][A-Za-z0-9]*", message.key):
            raise CatalogueError(f"{REFERENCE_LANGUAGE}.json: '{message.key}' is not a valid message key")

    errors = []
    texts = {}
    known = {message.key for message in messages}
    for code in languages:
        data = files[code]
        missing = [message.key for message in messages if message.key not in data]
        extra = [key for key in data if key != "@@locale" and key not in known]
        if missing:
            errors.append(f"{code}.json: missing keys: {', '.join(missing)}")
        if extra:
            errors.append(f"{code}.json: keys unknown to {REFERENCE_LANGUAGE}.json: {', '.join(extra)}")
        texts[code] = {}
        for message in messages:
            if message.key not in data:
                continue
            try:
                texts[code][message.key] = check_entry(code, message, data[message.key])
            except CatalogueError as error:
                errors.append(str(error))
    if errors:
        raise CatalogueError("\n".join(errors))
    return messages, texts


# ---------------------------------------------------------------------------------------------
# Writing C++


def cxx_string(text):
    """A UTF-16 string literal of the text; non-ASCII characters as universal character names."""
    out = []
    for char in text:
        code = ord(char)
        if char == "\\":
            out.append("\\\\")
        elif char == '"':
            out.append('\\"')
        elif char == "\n":
            out.append("\\n")
        elif char == "\t":
            out.append("\\t")
        elif 0x20 <= code < 0x7F:
            out.append(char)
        elif code <= 0xFFFF:
            out.append(f"\\u{code:04X}")
        else:
            out.append(f"\\U{code:08X}")
    return 'u"' + "".join(out) + '"'


def utf16_length(text):
    return len(text.encode("utf-16-le")) // 2


def string_view(text):
    return f"QStringView({cxx_string(text)}, {utf16_length(text)})"


def comment_text(text):
    return '"' + text.replace("\n", "\\n") + '"'


def class_name(code):
    return "S" + code[0].upper() + code[1:]


def parameter_list(message):
    return ", ".join(("qint64" if kind == "n" else "const MessageValue&") + f" value{index}"
                     for index, kind in enumerate(message.kinds, start=1))


def value_texts(message):
    return ", ".join((f"QString::number(value{index})" if kind == "n" else f"value{index}.text()")
                     for index, kind in enumerate(message.kinds, start=1))


def english_summary(english):
    if "one" not in english:
        return comment_text(english["text"])
    forms = ", ".join(f"{form} {comment_text(english[form])}" for form in FORMS if form in english)
    return f"{comment_text(english['text'])} with {forms}"


HEADER_NOTE = "// Generated by scripts/gen_messages.py from assets/i18n/*.json. Do not edit.\n"


def generate_header(messages, texts, languages):
    english = texts[REFERENCE_LANGUAGE]
    lines = [HEADER_NOTE,
             "// The message catalogue: every text the user sees, in eight languages. Code with a display",
             "// context obtains a catalogue through lookupS or S::delegate(); code without one reads",
             "// appStrings(). Instances are immutable and cheap; the language classes differ only in",
             "// their texts.",
             "#pragma once",
             "",
             "#include <initializer_list>",
             "",
             "#include <QList>",
             "#include <QLocale>",
             "#include <QString>",
             "",
             '#include "kt01/services/localization/message_format.h"',
             '#include "kt01/services/localization/message_value.h"',
             "",
             "namespace kt {",
             "",
             "class SDelegate;",
             "",
             "class S {",
             "public:",
             "    virtual ~S() = default;",
             "    S(const S&) = delete;",
             "    S& operator=(const S&) = delete;",
             "",
             "    // The canonical language code of the catalogue (\"ca\", \"de\", ...), which selects the plural rules.",
             "    const QString& localeName() const { return m_localeName; }",
             "",
             "    // The loader through which the user interface obtains the catalogue of a locale.",
             "    static const SDelegate& delegate();",
             "    // The eight languages as locales of a language code alone: ca, de, en, es, et, fr, it, pt.",
             "    static QList<QLocale> supportedLocales();",
             ""]
    for message in messages:
        lines.append(f"    // {english_summary(english[message.key])}")
        lines.append(f"    QString {accessor_name(message.key)}({parameter_list(message)}) const;")
    lines += ["",
              "protected:",
              "    S(QString localeName, const MessageTable& table);",
              "",
              "private:",
              "    QString constant(int index) const;",
              "    QString format(int index, std::initializer_list<QString> values) const;",
              "    QString formatPlural(int index, int pluralIndex, qint64 count, std::initializer_list<QString> values) const;",
              "",
              "    QString m_localeName;",
              "    const MessageTable& m_table;",
              "};",
              ""]
    for code in languages:
        lines += [f"class {class_name(code)} final : public S {{",
                  "public:",
                  f"    {class_name(code)}();",
                  "};",
                  ""]
    lines += ["}  // namespace kt", ""]
    return "\n".join(lines)


def indices(messages):
    """Per message: its index in the table of its kind, and for plurals its plural index."""
    result = {}
    counters = {"constant": 0, "template": 0, "plural": 0}
    for message in messages:
        if message.constant:
            result[message.key] = (counters["constant"], None)
            counters["constant"] += 1
        else:
            plural_index = None
            if message.plural:
                plural_index = counters["plural"]
                counters["plural"] += 1
            result[message.key] = (counters["template"], plural_index)
            counters["template"] += 1
    return result


def generate_accessors(messages):
    positions = indices(messages)
    lines = [HEADER_NOTE,
             '#include "generated/messages.h"',
             "",
             "#include <utility>",
             "",
             "namespace kt {",
             "",
             "S::S(QString localeName, const MessageTable& table) : m_localeName(std::move(localeName)), m_table(table) {}",
             "",
             "QString S::constant(int index) const { return messageText(m_table.constants[index]); }",
             "",
             "QString S::format(int index, std::initializer_list<QString> values) const",
             "{",
             "    return formatTemplate(m_table.templates[index], values);",
             "}",
             "",
             "QString S::formatPlural(int index, int pluralIndex, qint64 count, std::initializer_list<QString> values) const",
             "{",
             "    const PluralForms& forms = m_table.plurals[pluralIndex];",
             "    return formatTemplate(m_table.templates[index], values, selectPluralForm(m_localeName, count, forms));",
             "}",
             ""]
    for message in messages:
        index, plural_index = positions[message.key]
        signature = f"QString S::{accessor_name(message.key)}({parameter_list(message)}) const"
        if message.constant:
            lines.append(f"{signature} {{ return constant({index}); }}")
        elif message.plural:
            lines.append(f"{signature} {{ return formatPlural({index}, {plural_index}, "
                         f"value{message.count}, {{{value_texts(message)}}}); }}")
        else:
            lines.append(f"{signature} {{ return format({index}, {{{value_texts(message)}}}); }}")
    lines += ["", "}  // namespace kt", ""]
    return "\n".join(lines)


def generate_language(code, messages, language_texts):
    constants, templates, plurals = [], [], []
    for message in messages:
        entry = language_texts[message.key]
        if message.constant:
            constants.append(f"    {string_view(entry['text'])},  // {message.key}")
            continue
        templates.append(f"    {string_view(entry['text'])},  // {message.key}")
        if message.plural:
            zero = entry.get("zero")
            plurals.append(f"    {{{string_view(zero) if zero is not None else 'QStringView()'}, "
                           f"{'true' if zero is not None else 'false'},\n"
                           f"     {string_view(entry['one'])},\n"
                           f"     {string_view(entry['other'])}}},  // {message.key}")
    lines = [HEADER_NOTE,
             '#include "generated/messages.h"',
             "",
             "namespace kt {",
             "namespace {",
             "",
             "constexpr QStringView kConstants[] = {",
             *constants,
             "};",
             "",
             "constexpr QStringView kTemplates[] = {",
             *templates,
             "};",
             "",
             "constexpr PluralForms kPlurals[] = {",
             *plurals,
             "};",
             "",
             "constexpr MessageTable kTable{kConstants, kTemplates, kPlurals};",
             "",
             "}  // namespace",
             "",
             f'{class_name(code)}::{class_name(code)}() : S(QStringLiteral("{code}"), kTable) {{}}',
             "",
             "}  // namespace kt",
             ""]
    return "\n".join(lines)


def generate_index(messages):
    lines = [HEADER_NOTE,
             '#include "kt01/services/localization/message_index.h"',
             "",
             '#include "generated/messages.h"',
             "",
             "namespace kt {",
             "namespace {",
             "",
             "using Values = std::span<const MessageValue>;",
             "",
             "constexpr MessageInfo kIndex[] = {"]
    for message in messages:
        arguments = ", ".join((f"v[{i}].wholeNumber()" if kind == "n" else f"v[{i}]")
                              for i, kind in enumerate(message.kinds))
        parameter = " v" if message.kinds else ""
        lines.append(f'    {{"{message.key}", "{"".join(message.kinds)}", {"true" if message.plural else "false"},')
        lines.append(f"     [](const S& s, Values{parameter}) {{ return s.{accessor_name(message.key)}({arguments}); }}}},")
    lines += ["};",
              "",
              "}  // namespace",
              "",
              "std::span<const MessageInfo> messageIndex() { return kIndex; }",
              "",
              "}  // namespace kt",
              ""]
    return "\n".join(lines)


def write_if_changed(path, content):
    try:
        with open(path, encoding="utf-8") as handle:
            if handle.read() == content:
                return
    except OSError:
        pass
    with open(path, "w", encoding="utf-8") as handle:
        handle.write(content)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--input", required=True, help="folder holding <code>.json for each language")
    parser.add_argument("--output", required=True, help="folder that receives the generated sources")
    parser.add_argument("--languages", required=True, nargs="+", help="language codes, in order")
    args = parser.parse_args()

    try:
        messages, texts = read_catalogue(args.input, args.languages)
    except CatalogueError as error:
        print(f"gen_messages: error: {error}", file=sys.stderr)
        return 1

    os.makedirs(args.output, exist_ok=True)
    write_if_changed(os.path.join(args.output, "messages.h"), generate_header(messages, texts, args.languages))
    write_if_changed(os.path.join(args.output, "messages.cpp"), generate_accessors(messages))
    write_if_changed(os.path.join(args.output, "message_index.cpp"), generate_index(messages))
    for code in args.languages:
        write_if_changed(os.path.join(args.output, f"messages_{code}.cpp"),
                         generate_language(code, messages, texts[code]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
