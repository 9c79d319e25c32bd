"""Sign-in, driven as a person would: an account service on 127.0.0.1 (account_service.py, with a
test CA made at run time and trusted through the private preferences), the demo school, Sign In
from the account menu, the workspace signed in, My Profile, then Sign Out.

Chosen with KT_E2E_PATH=signin scripts/e2e/run.sh; it shares the start and the quick setup with the
main path in driver.py.
"""

import json
import os
import subprocess
import sys

from atspi_x import StepFailed
from driver import open_demo_school

EMAIL = "ana.silva@school.example"
PASSWORD = "correct horse battery"
# The first name the service's profile gives (account_service.PROFILE).
PROFILE_NAME = "Ana"
SIGN_IN_TITLE = "Sign In"
PROFILE_TITLE = "Profile"
SIGN_OUT = "Sign Out"
PREFERENCES = os.path.join("Kestrune", "Kestrune Timetable.json")


class AccountService:
    """The service's process, its address and the requests it answered."""

    def __init__(self, run, folder):
        os.makedirs(folder, exist_ok=True)
        self.folder = folder
        self.process = subprocess.Popen(
            [sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), "account_service.py"),
             "--folder", folder, "--email", EMAIL, "--password", PASSWORD],
            stdout=subprocess.DEVNULL, stderr=open(os.path.join(run.out_dir, "account-service.log"), "w"))
        url_file = os.path.join(folder, "url")
        run.wait("the account service to listen",
                 lambda: os.path.exists(url_file) or self.process.poll() is not None)
        if self.process.poll() is not None:
            raise StepFailed("the account service did not start (see account-service.log)")
        with open(url_file) as source:
            self.url = source.read().strip()
        self.ca = os.path.join(folder, "ca.pem")

    def requests(self, method, path):
        log = os.path.join(self.folder, "requests.log")
        if not os.path.exists(log):
            return []
        with open(log) as lines:
            return [r for r in map(json.loads, lines) if r["method"] == method and r["path"] == path]

    def stop(self):
        self.process.terminate()
        self.process.wait(10)


def trust(service):
    """Writes the service's address and its CA into the preferences the program is about to read."""
    preferences = os.path.join(os.environ["XDG_CONFIG_HOME"], PREFERENCES)
    with open(preferences) as source:
        values = json.load(source)
    values.update(account_service_url=service.url, pinned_roots_file=service.ca)
    with open(preferences, "w") as out:
        json.dump(values, out)


def open_account_menu(path, entry):
    path.click(path.wait_for("the toolbar's account button", name="Account", role="push button"))
    return path.wait_menu_item(entry)


def walk_the_signin_path(path):
    run = path.run
    service = AccountService(run, os.path.join(os.environ["TMPDIR"], "account-service"))
    try:
        trust(service)
        open_demo_school(path)
        walk_the_account(path, service)
    finally:
        service.stop()


def walk_the_account(path, service):
    run = path.run
    with run.step("sign in from the account menu"):
        path.click(open_account_menu(path, "Sign In"))
        dialog = path.wait_dialog(SIGN_IN_TITLE)
        for label, text in (("Email", EMAIL), ("Password", PASSWORD)):
            field = path.wait_for(f"the {label} field", name=label, role=None, root=dialog,
                                  match=lambda n: n.role in ("text", "password text"))
            path.click(field)
            path.desk.type_text(text)
        path.click(path.wait_for("the Sign In button", name="Sign In", role="push button", root=dialog,
                                 match=lambda n: n.enabled()))
        path.wait_gone("the sign-in window", lambda: path.desk.window(SIGN_IN_TITLE))
        if len(service.requests("POST", "/v1/auth/login")) != 1:
            raise StepFailed("the sign-in did not reach the account service once")

    with run.step("the workspace signed in"):
        # Signed in, the account menu opens with the account's address and offers Sign Out.
        open_account_menu(path, SIGN_OUT)
        run.wait("the account's address in the menu", lambda: path.desk.find_in_popups(name=EMAIL))
        path.desk.key("Escape")

    with run.step("my profile"):
        path.click(open_account_menu(path, "My Profile"))
        window = path.wait_dialog(PROFILE_TITLE)
        run.wait("the profile's name", lambda: path.find(root=window, match=lambda n: PROFILE_NAME in n.name
                                                         or PROFILE_NAME in n.text()))
        run.screenshot("profile-window")
        if not any(r["bearer"] for r in service.requests("GET", "/v1/auth/profile")):
            raise StepFailed("the profile was not asked for with the account's token")
        path.desk.key("Escape")
        path.wait_gone("the profile window", lambda: path.desk.window(PROFILE_TITLE))

    with run.step("sign out"):
        path.click(open_account_menu(path, SIGN_OUT))
        question = path.wait_dialog(SIGN_OUT)
        path.click(path.wait_for("its Sign Out button", name=SIGN_OUT, role="push button", root=question))
        path.wait_gone("the sign-out question", lambda: path.desk.window(SIGN_OUT))
        open_account_menu(path, "Sign In")
        path.desk.key("Escape")

    with run.step("close"):
        path.close_discarding_changes()
