"""The interface language chosen without an account, driven as a person would: the account menu's
Language entry switches the welcome screen to German at once, the choice survives a restart, and
the same entry, now in German, brings English back.

No account service is configured in the run, so the profile screen, the other place that offers
the language, cannot open: the account menu is the only way. Chosen with KT_E2E_PATH=language
scripts/e2e/run.sh; it shares the start with the main path in driver.py.
"""

import json
import os

from atspi_x import StepFailed

CATALOGUES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "i18n")


def catalogue(code):
    with open(os.path.join(CATALOGUES, f"{code}.json"), encoding="utf-8") as file:
        return json.load(file)


def stored_language():
    """The "app_locale" preference as the program wrote it, or None."""
    folder = os.path.join(os.environ["XDG_CONFIG_HOME"], "Kestrune")
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), encoding="utf-8") as file:
            try:
                stored = json.load(file)
            except ValueError:
                continue
        if isinstance(stored, dict) and "app_locale" in stored:
            return stored["app_locale"]
    return None


def welcome_button(path, texts):
    return path.wait_for(f"the welcome screen's '{texts['welcomeScreenQuickSetup']}'",
                         name=texts["welcomeScreenQuickSetup"], role="push button")


def open_language_menu(path, texts):
    """The account menu, then its Language entry: the languages, each by its own name, are shown."""
    path.click(path.wait_for("the account button", name=texts["canvasToolbarAccount"], role="push button"))
    entry = path.run.wait(f"the menu entry {texts['profileScreenLanguage']}",
                          lambda: path.desk.find_in_popups(name=texts["profileScreenLanguage"]))
    path.click(entry)
    path.wait_menu_item("Deutsch")


def switch_language(path, shown, chosen, language, code):
    """Through the account menu (in the shown language's words) to the chosen language: the
    welcome screen reads the chosen words and the choice is stored."""
    run = path.run
    with run.step(f"language menu before {code}"):
        open_language_menu(path, shown)

    with run.step(f"welcome in {code}"):
        path.click(path.wait_menu_item(language))
        welcome_button(path, chosen)
        run.wait("the choice stored as app_locale", lambda: stored_language() == code)
        if path.find(name=shown["welcomeScreenQuickSetup"], role="push button"):
            raise StepFailed("a button of the former language is still shown")


def walk_the_language_path(path):
    run = path.run
    english = catalogue("en")
    german = catalogue("de")

    with run.step("welcome in en"):
        path.start_program()
        welcome_button(path, english)

    switch_language(path, english, german, "Deutsch", "de")

    with run.step("de after a restart"):
        path.close_main_window()
        run.program.wait_exit(30)
        path.start_program()
        welcome_button(path, german)

    switch_language(path, german, english, "English", "en")

    with run.step("program ends"):
        path.close_main_window()
        run.program.wait_exit(30)
