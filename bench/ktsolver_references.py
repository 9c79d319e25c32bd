#!/usr/bin/env python3
"""The native solver shim against CBC and clasp on timetable models, side by side.

Drives the shared measuring harness (shim_eval's speed.py: each solver in its own process, one
after the other, under the same time limit) over the open timetables from 100 to 3,000 sessions,
the overfull teachers (16 and 20 slots) and the 41-in-40 group, then prints one row per model:
the shim's answer and the best reference answer (the lower objective; for the infeasible models
the fastest proof). Nothing here fails on time: it prints figures.

usage: python3 bench/ktsolver_references.py [--harness DIR] [--lib PATH] [--time-limit 60]
                                            [--workdir DIR] [--table-only] [--solvers shim,cbc,clasp]
--table-only prints the table from the rows already in WORKDIR (e.g. references measured earlier,
the shim measured later with --solvers shim).
CBC (coinor-cbc) and clasp come from Debian; they are measuring tools, not build dependencies.
"""
import argparse
import glob
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKOUT = os.path.dirname(HERE)

# (variant, sizes, pigeons)
RUNS = [("open", "100,200,500,1000,2000,3000", None), ("php", "200", 16), ("php", "200", 20),
        ("group", "200", None)]


def load_rows(workdir):
    rows = {}
    for path in glob.glob(os.path.join(workdir, "**", "speed.jsonl"), recursive=True):
        with open(path) as f:
            for line in f:
                row = json.loads(line)
                # The newest row of each (model, solver) counts.
                rows[(row["model"], row["solver"])] = row
    return rows


def answer(row):
    if row is None:
        return "-"
    if row["status"] == "INFEASIBLE":
        return "INFEASIBLE %.2fs" % row["optimal"]
    if row["obj"] is None:
        return row["status"]
    return "%g%s" % (row["obj"], " (optimal)" if row["status"] == "OPTIMAL" else "")


def best_reference(rows, model):
    best = None
    for (name, solver), row in rows.items():
        if name != model or solver == "shim":
            continue
        if row["status"] == "INFEASIBLE":
            key = (0, row["optimal"])
        elif row["obj"] is not None:
            key = (1, row["obj"])
        else:
            continue
        if best is None or key < best[0]:
            best = (key, solver, row)
    return best


def verdict(shim, best):
    if shim is None:
        return "not run"
    if best is None:
        return "no reference answer" if shim["status"] not in ("UNKNOWN", "NO ANSWER") else "nobody answers"
    _, _, ref = best
    if ref["status"] == "INFEASIBLE":
        return "same" if shim["status"] == "INFEASIBLE" else "worse"
    if shim["obj"] is None:
        return "worse"
    return "no worse" if shim["obj"] <= ref["obj"] else "worse (%.2fx)" % (shim["obj"] / max(ref["obj"], 1e-9))


def print_table(workdir):
    rows = load_rows(workdir)
    models = sorted({name for name, _ in rows},
                    key=lambda m: (m.split("-")[0] != "open", int(m.split("-")[1]), m))
    print("| model | shim | best reference | reference | shim vs reference |")
    print("|---|---|---|---|---|")
    for model in models:
        shim = rows.get((model, "shim"))
        best = best_reference(rows, model)
        print("| %s | %s | %s | %s | %s |" % (model, answer(shim), answer(best[2]) if best else "-",
                                          best[1] if best else "-", verdict(shim, best)))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--harness", default=os.path.join(CHECKOUT, "..", "shared", "tools", "shim_eval"))
    ap.add_argument("--lib")
    ap.add_argument("--time-limit", default="60")
    ap.add_argument("--workdir", default=os.path.join(os.getcwd(), "ktsolver_references"))
    ap.add_argument("--solvers", default="shim,cbc,clasp")
    ap.add_argument("--table-only", action="store_true")
    args = ap.parse_args()
    workdir = os.path.abspath(args.workdir)
    if not args.table_only:
        for variant, sizes, pigeons in RUNS:
            sub = os.path.join(workdir, variant + ("-k%d" % pigeons if pigeons else ""))
            cmd = [sys.executable, "speed.py", CHECKOUT, "--variants", variant, "--sizes", sizes, "--seeds", "1",
                   "--time-limit", args.time_limit, "--solvers", args.solvers, "--workdir", sub]
            if pigeons:
                cmd += ["--pigeons", str(pigeons)]
            if args.lib:
                cmd += ["--lib", os.path.abspath(args.lib)]
            subprocess.run(cmd, cwd=args.harness, check=True, stdout=sys.stderr)
    print_table(workdir)
    return 0


if __name__ == "__main__":
    sys.exit(main())
