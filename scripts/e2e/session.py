"""One end-to-end run: the program's processes, numbered steps with screenshots, the summary.

A step waits for its expected state with a time limit. A step that does not reach it stops the
run with a message naming the step; its screenshot is kept. A crash of the program or an "ERROR"
line on its console stops the run at whatever step is waiting.
"""

import os
import re
import signal
import subprocess
import sys
import time

from atspi_x import Desktop, StepFailed, wait_until

# Generous: CI runs on two loaded cores, and a wait returns as soon as its state is reached.
DEFAULT_TIMEOUT = 60


class Program:
    """One start of the application, its console written to a file beside the screenshots."""

    def __init__(self, executable, console_path, args=()):
        self.console_path = console_path
        self._console = open(console_path, "wb")
        self.process = subprocess.Popen(
            [executable, *args], stdout=self._console, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL
        )
        self.pid = self.process.pid
        self.desktop = Desktop(self.pid)
        self.expect_exit = False
        self._checked_lines = 0

    def error_lines(self):
        with open(self.console_path, "rb") as console:
            lines = console.read().decode("utf-8", "replace").splitlines()
        return [line for line in lines if "ERROR" in line]

    def check(self):
        """Raises when the program crashed, ended unexpectedly or printed an error line."""
        errors = self.error_lines()
        if errors:
            raise StepFailed(f"the program printed an error line: {errors[0]!r}")
        code = self.process.poll()
        if code is not None and not self.expect_exit:
            raise StepFailed(f"the program ended unexpectedly ({describe_exit(code)})")

    def wait_exit(self, timeout):
        self.expect_exit = True
        code = wait_until(
            "the program to end", lambda: self.process.poll() is not None, timeout, guard=self._errors_only
        )
        del code
        self._console.close()
        self.check()
        if self.process.returncode != 0:
            raise StepFailed(f"the program ended with {describe_exit(self.process.returncode)}")

    def _errors_only(self):
        errors = self.error_lines()
        if errors:
            raise StepFailed(f"the program printed an error line: {errors[0]!r}")

    def stop(self):
        self.desktop.close()
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if not self._console.closed:
            self._console.close()


def describe_exit(code):
    if code < 0:
        return f"signal {signal.Signals(-code).name}"
    return f"exit code {code}"


def slug(name):
    return re.sub(r"[^a-z0-9]+", "-", name.lower()).strip("-")


class Run:
    """The numbered steps of one run and where their screenshots go."""

    def __init__(self, out_dir):
        self.out_dir = out_dir
        self.number = 0
        self.shots = []
        self.program = None
        self.started = time.monotonic()

    # ---- steps -------------------------------------------------------------------------------

    def step(self, name):
        return _Step(self, name)

    def wait(self, what, probe, timeout=DEFAULT_TIMEOUT):
        guard = self.program.check if self.program else None
        return wait_until(what, probe, timeout, guard=guard)

    def screenshot(self, name, settled=True):
        """The whole screen as a PNG. While the program runs, a settled picture waits until the
        screen shows something drawn: a window just mapped, or mapped anew, is black until the
        program paints it."""
        if settled and self.program and self.program.process.poll() is None and not self.program.expect_exit:
            self.wait("the program's window drawn on screen", self.program.desktop.screen_drawn)
        path = os.path.join(self.out_dir, f"{self.number:02d}-{slug(name)}.png")
        subprocess.run(["import", "-window", "root", path], check=True, capture_output=True)
        self.shots.append(path)
        return path

    def summary(self, failed_step=None, message=None):
        lines = [f"End-to-end run: {'FAILED' if failed_step else 'passed'} in {time.monotonic() - self.started:.0f} s"]
        if failed_step:
            lines.append(f"Failed at step {failed_step}: {message}")
        lines.append(f"Screenshots and console output in {self.out_dir}:")
        lines += [f"  {os.path.basename(path)}" for path in self.shots]
        consoles = sorted(f for f in os.listdir(self.out_dir) if f.startswith("console"))
        lines += [f"  {name}" for name in consoles]
        text = "\n".join(lines) + "\n"
        with open(os.path.join(self.out_dir, "summary.txt"), "w", encoding="utf-8") as out:
            out.write(text)
        return text


class _Step:
    def __init__(self, run, name):
        self.run = run
        self.name = name

    def __enter__(self):
        self.run.number += 1
        self.label = f"{self.run.number:02d} '{self.name}'"
        self.began = time.monotonic()
        print(f"step {self.label} ...", flush=True)
        return self

    def __exit__(self, kind, error, trace):
        if kind is None:
            try:
                self.run.screenshot(self.name)
                print(f"  done in {time.monotonic() - self.began:.1f} s", flush=True)
                return False
            except StepFailed as failure:
                kind, error = StepFailed, failure
        # The screen as it is: what failed is what the reader needs to see.
        failed = self.run.screenshot(self.name + " FAILED", settled=False)
        message = str(error) if isinstance(error, StepFailed) else f"{kind.__name__}: {error}"
        if self.run.program:
            try:
                dump = os.path.splitext(failed)[0] + "-widgets.txt"
                self.run.program.desktop.dump(path=dump)
            except Exception:  # noqa: BLE001 - the dump is a courtesy to the reader
                pass
        print(f"\nE2E FAILED at step {self.label}: {message}", file=sys.stderr, flush=True)
        print(self.run.summary(self.label, message), file=sys.stderr, flush=True)
        raise SystemExit(1)
