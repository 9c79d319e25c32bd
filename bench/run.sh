#!/usr/bin/env bash
# Runs the solver benchmark: writes the seeded generated schools as .fet files with only the rules
# our FET importer maps exactly, solves them and a list of real timetables from Debian's fet-data
# with each engine (every file through the importer), and writes a Markdown table into the build
# tree: per file and engine the sessions placed, the time to a complete timetable, the CPU time, the
# peak memory and the longest event-loop stretch. Where Debian's fet is installed, its command-line
# solver fet-cl runs on the same .fet files with the same time limit and its times are printed
# beside ours; only files our importer maps without loss (no unmapped constraint) are compared, so
# that both solve the same problem. A set of hard real files is solved by both as well, in a table
# of its own, so that a weaker search shows at once, and so is a series of tight generated schools
# (every group's week full, few spare teachers) where fet-cl needs seconds, with the median ratio
# of our time to fet-cl's, and so are generated schools of ordinary slack and real schools of
# 800-1,400 activities of ordinary difficulty, each in a table of its own, so that a set-up that grew
# with the size of the school shows as well as a weaker search. Every timetable of a .fet file is also read back onto the file's
# activities and checked against the file's own rules, apart from our validation: the table counts
# the rules a complete timetable breaks, and lists them by kind.
# Prints figures and never fails on time.
#
#   bench/run.sh [BUILD_DIR]          (default: build, beside this folder)
#
# Settings from the environment:
#   KT_BENCH_LIMIT    seconds per file and engine, for us and for fet-cl (default 120)
#   KT_BENCH_SEED     seed of the generated schools and of the heuristic's choices (default 1)
#   KT_BENCH_SIZES    sessions of the generated schools (default "200 1000 3000 6000")
#   KT_BENCH_ENGINES  engines to run (default "auto heuristic cpsat")
#   KT_BENCH_FET      a file naming .fet files, one a line, in place of the list below
#   KT_BENCH_HARD     0 leaves out the hard real files (the second list below)
#   KT_BENCH_ORDINARY 0 leaves out the real files of ordinary difficulty (the third list below)
#   KT_BENCH_TIGHT    tight generated schools as SESSIONS-SPARE, SPARE the teachers' spare share in
#                     percent of full weeks (default "500-20 1000-15 1000-20 2000-15 2000-20", each
#                     completed by fet-cl in 2-25 s on two cores; empty leaves them out)
#   KT_BENCH_SLACK    generated schools of ordinary slack as SESSIONS-SPARE, written as the tight
#                     ones but with more teachers to spare (default "1000-40 2000-40 3000-40", each
#                     completed by fet-cl in 1-4 s on two cores; empty leaves them out)
#   KT_BENCH_FET_RUNS runs of fet-cl per file (default 3): it seeds its search afresh on every run
#                     and its time to a timetable varies several-fold between runs, so the tables
#                     give its median run and the range
#
# Writes BUILD_DIR/bench/solve.md, and beside it the CSV and the logs the table is made from. Each
# file is solved in a process of its own, so that its peak memory (by /usr/bin/time, where
# installed) is its own.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
limit="${KT_BENCH_LIMIT:-120}"
seed="${KT_BENCH_SEED:-1}"
read -r -a sizes <<<"${KT_BENCH_SIZES:-200 1000 3000 6000}"
read -r -a engines <<<"${KT_BENCH_ENGINES:-auto heuristic cpsat}"
read -r -a tight <<<"${KT_BENCH_TIGHT-500-20 1000-15 1000-20 2000-15 2000-20}"
read -r -a slack <<<"${KT_BENCH_SLACK-1000-40 2000-40 3000-40}"
fet_runs="${KT_BENCH_FET_RUNS:-3}"
examples=/usr/share/doc/fet-data/examples
out="$build/bench"

# Real timetables of fet-data, under $examples, of different sizes and countries. Hopwood and
# the Danish small school are mapped without loss and so compared with fet-cl; the others keep
# constraints the importer cannot map (counted in the table) and show how far our engines get on
# real schools.
fet_list=(
  FET-5-official/United-Kingdom/Hopwood/Hopwood.fet
  FET-5-official/Denmark/small-school.fet
  FET-5-official/Brazil/2/EEBLJ-Noturno.fet
  FET-5-official/Argentina/Horario_ISJ.fet
  FET-5-official/Algeria/Mechanical-Batna_Univ/ET2012-2013-S1.fet
)

# Hard real timetables of fet-data: tight schools that a weaker search fails to complete (each
# once took our engines seconds, then minutes or never after a change of encoding). fet-cl solves
# them beside ours although each keeps rules our importer cannot map: fet-cl's problem holds those
# rules too, so its time is a bound to beat, not a like-for-like figure. Their table shows a
# regression of the search at once.
hard_list=(
  FET-5-official/Germany/DGS-Pro/dgspro200809.fet
  FET-5-official/Greece/Vartholomio/2008-2009.fet
  FET-5-official/Syria/Hama/2019/High-school.fet
  FET-5-official/Germany/secondary-school-1/using_subactivities_constraints/German_subact_constr.fet
  FET-5-official/Germany/secondary-school-2/GYR.fet
)
if [ "${KT_BENCH_HARD:-1}" = 0 ]; then
  hard_list=()
fi

# Real timetables of fet-data of 800 to 1,400 activities that neither fet-cl nor ours finds hard
# (each complete in seconds), beside fet-cl like the hard ones: the time a solve spends before its
# search grows with the school, and on such files it is most of the solve.
ordinary_list=(
  FET-5-official/Brazil/2/EEBLJ-Diurno.fet
  FET-5-official/Morocco/Goulmima/Lycee-Goulmima.fet
  FET-5-official/India/2021/St-Joseph-EMHSS-Puthanangadi/stjosephemhss.fet
  FET-5-official/Namibia/by-Bobby/set-1/PBS.fet
)
if [ "${KT_BENCH_ORDINARY:-1}" = 0 ]; then
  ordinary_list=()
fi

for tool in solve_bench generate_school; do
  if [ ! -x "$build/bin/$tool" ]; then
    echo "$build/bin/$tool is missing: build it first (cmake --build $build --target $tool;" \
      "a build configured by ./test.sh leaves benchmarks out: -DKT_BUILD_BENCH=ON)" >&2
    exit 2
  fi
done
if ! command -v python3 >/dev/null; then
  echo "python3 is missing (apt-get install python3): it writes the table" >&2
  exit 2
fi

mkdir -p "$out/schools" "$out/fet-cl"
files=()
# The .fet of each school, not its .ktt, is what both sides solve: the document also holds rules
# (profiles, lecture relations) that fet-cl would not be given.
"$build/bin/generate_school" "$out/schools" --seed "$seed" --fet "${sizes[@]}"
for size in "${sizes[@]}"; do
  files+=("$out/schools/generated-$size.fet")
done
# Writes the named SESSIONS-SPARE schools with every group's week full, printing their paths.
write_full_weeks() {
  local school
  for school in "$@"; do
    "$build/bin/generate_school" "$out/schools" --seed "$seed" --fet --tight "${school#*-}" "${school%%-*}" >&2
    printf '%s\n' "$out/schools/tight-$school.fet"
  done
}
# The tight schools and those of ordinary slack, solved by both like the others but each shown in a
# table of its own.
mapfile -t tight_files < <(write_full_weeks "${tight[@]}")
mapfile -t slack_files < <(write_full_weeks "${slack[@]}")
for path in "${tight_files[@]}" "${slack_files[@]}"; do
  [ -f "$path" ] || { echo "$path was not written" >&2; exit 2; }
done
files+=("${tight_files[@]}" "${slack_files[@]}")

if [ -n "${KT_BENCH_FET:-}" ]; then
  mapfile -t fet_list <"$KT_BENCH_FET"
fi
fet_files=()
hard_files=()
ordinary_files=()
# The paths of the named fet-data files that exist, one a line; a missing one is reported.
existing_examples() {
  local name
  for name in "$@"; do
    if [ -f "$examples/$name" ]; then
      printf '%s\n' "$examples/$name"
    else
      echo "not found, skipped: $examples/$name" >&2
    fi
  done
}
if [ -d "$examples" ]; then
  mapfile -t hard_files < <(existing_examples "${hard_list[@]}")
  mapfile -t ordinary_files < <(existing_examples "${ordinary_list[@]}")
  for name in "${fet_list[@]}"; do
    [ -z "$name" ] && continue
    case "$name" in
      /*) path="$name" ;;
      *) path="$examples/$name" ;;
    esac
    if [ -f "$path" ]; then
      fet_files+=("$path")
    else
      echo "not found, skipped: $path" >&2
    fi
  done
else
  echo "fet-data is not installed (apt-get install fet-data): only the generated schools are run" >&2
fi
files+=("${fet_files[@]}" "${ordinary_files[@]}" "${hard_files[@]}")

# Solves one file with one engine, appending its CSV row, its log, its peak memory in KiB and its CPU
# time (user and system, in seconds): on a machine shared with other work the wall time follows
# the load, the CPU time much less.
solve_file() {
  local engine="$1" path="$2" row="$out/row.csv" peak="$out/peak.txt"
  rm -f "$row" "$peak"
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f '%M %U %S' -o "$peak" "$build/bin/solve_bench" --csv --engine "$engine" --limit "$limit" \
      --seed "$seed" "$path" >"$row" 2>>"$out/solve-$engine.log" || true
  else
    "$build/bin/solve_bench" --csv --engine "$engine" --limit "$limit" --seed "$seed" "$path" \
      >"$row" 2>>"$out/solve-$engine.log" || true
  fi
  # The first row brings the header along.
  if [ -s "$out/solve-$engine.csv" ]; then
    tail -n +2 "$row" >>"$out/solve-$engine.csv"
  else
    cat "$row" >"$out/solve-$engine.csv"
  fi
  local measured
  measured="$(tail -n 1 "$peak" 2>/dev/null | awk 'NF == 3 { printf "%s,%.2f", $1, $2 + $3 }' || true)"
  printf '"%s",%s\n' "$path" "$measured" >>"$out/peak-$engine.csv"
}

load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
for engine in "${engines[@]}"; do
  echo "solve_bench --engine $engine --limit $limit: ${#files[@]} file(s)"
  : >"$out/solve-$engine.csv"
  echo "file,peak_kib,cpu_s" >"$out/peak-$engine.csv"
  : >"$out/solve-$engine.log"
  for path in "${files[@]}"; do
    solve_file "$engine" "$path"
  done
done

# fet-cl on the .fet files the importer maps without loss (as the first engine's run counted),
# $fet_runs times each, a row a run; its verdict is the last line of its result log; its CPU time
# is measured as ours is.
fet_csv="$out/fet-cl.csv"
echo "file,run,status,seconds,cpu_s" >"$fet_csv"
mapfile -t comparable < <(python3 -c '
import csv, sys
for row in csv.DictReader(open(sys.argv[1], encoding="utf-8")):
    if row["file"].lower().endswith(".fet") and row["unmapped_constraints"] == "0" and row["sessions"] != "0":
        print(row["file"])' "$out/solve-${engines[0]}.csv")
comparable+=("${ordinary_files[@]}" "${hard_files[@]}")

# One run of fet-cl on one file, appending its row.
fet_cl_run() {
  local path="$1" run="$2" result
  result="$out/fet-cl/$(basename "$path" .fet)-$run"
  rm -rf "$result" "$result.time"
  local timing=()
  if [ -x /usr/bin/time ]; then
    timing=(/usr/bin/time -f '%U %S' -o "$result.time")
  fi
  local start milliseconds status cpu
  start="$(date +%s%N)"
  "${timing[@]}" timeout "$((limit + 60))" fet-cl --inputfile="$path" --outputdir="$result" \
    --timelimitseconds="$limit" --htmllevel=0 --writetimetablesstatistics=false --writetimetablesxml=false \
    >"$result.log" 2>&1 || true
  milliseconds=$((($(date +%s%N) - start) / 1000000))
  status="$(grep -v '^$' "$result/logs/result.txt" 2>/dev/null | tail -n 1 || true)"
  cpu="$(awk 'NF == 2 { printf "%.2f", $1 + $2 }' "$result.time" 2>/dev/null || true)"
  printf '"%s",%d,"%s",%d.%03d,%s\n' "$path" "$run" "${status:-no result}" $((milliseconds / 1000)) \
    $((milliseconds % 1000)) "$cpu" >>"$fet_csv"
}

if command -v fet-cl >/dev/null; then
  for path in "${comparable[@]}"; do
    for run in $(seq "$fet_runs"); do
      echo "fet-cl --timelimitseconds=$limit, run $run of $fet_runs: $path"
      fet_cl_run "$path" "$run"
    done
  done
elif [ ${#comparable[@]} -gt 0 ]; then
  echo "fet is not installed (apt-get install fet): no comparison with fet-cl" >&2
fi
load_after="$(cut -d' ' -f1-3 /proc/loadavg)"

printf '%s\n' "${hard_files[@]}" >"$out/hard.txt"
printf '%s\n' "${tight_files[@]}" >"$out/tight.txt"
printf '%s\n' "${slack_files[@]}" >"$out/slack.txt"
printf '%s\n' "${ordinary_files[@]}" >"$out/ordinary.txt"
python3 - "$out" "$limit" "$seed" "$load_before" "$load_after" "$(nproc)" "$examples/" "$fet_runs" "${engines[@]}" <<'EOF'
import csv, os, re, sys, datetime, statistics

out, limit, seed, load_before, load_after, cores, examples, fet_runs = sys.argv[1:9]
engines = sys.argv[9:]

def listed(name):
    return [line.strip() for line in open(os.path.join(out, name), encoding="utf-8") if line.strip()]

hard, tight = listed("hard.txt"), listed("tight.txt")
slack, ordinary = listed("slack.txt"), listed("ordinary.txt")

def short(path):
    return path[len(examples):] if path.startswith(examples) else os.path.basename(path)

# The lines of an engine's log, without their line ends.
def log_lines(engine):
    log = os.path.join(out, f"solve-{engine}.log")
    if not os.path.exists(log):
        return []
    return [line.rstrip("\n") for line in open(log, encoding="utf-8", errors="replace")]

def stretches(engine):
    found = {}
    for line in log_lines(engine):
        match = re.match(r"(.*): longest event-loop stretch ([0-9.]+) ms$", line)
        if match:
            found[match.group(1)] = float(match.group(2))
    return found

def errors(engine):
    found = {}
    for line in log_lines(engine):
        if (": longest event-loop stretch" in line or ": solved by " in line or ": file rules " in line
                or line.startswith("  ")):
            continue
        name, _, text = line.partition(": ")
        if text:
            found[name] = text
    return found

# The file's rules by kind, as the check printed them: {file: {kind: (checked, broken)}}.
def file_rules(engine):
    found = {}
    for line in log_lines(engine):
        match = re.match(r"(.*): file rules (\S+): ([0-9]+) checked, ([0-9]+) broken", line)
        if match:
            found.setdefault(match.group(1), {})[match.group(2)] = (int(match.group(3)), int(match.group(4)))
    return found

def peaks(engine):
    path = os.path.join(out, f"peak-{engine}.csv")
    if not os.path.exists(path):
        return {}
    return {row["file"]: row for row in csv.DictReader(open(path, encoding="utf-8"))}

rows = {}
for engine in engines:
    path = os.path.join(out, f"solve-{engine}.csv")
    if not os.path.exists(path) or os.path.getsize(path) == 0:
        continue
    stretch, failures, peak, rules = stretches(engine), errors(engine), peaks(engine), file_rules(engine)
    for row in csv.DictReader(open(path, encoding="utf-8")):
        row["file_rules"] = rules.get(row["file"], {})
        row["stretch_ms"] = stretch.get(row["file"])
        row["error"] = failures.get(row["file"], "")
        measured = peak.get(row["file"], {})
        kib = measured.get("peak_kib") or ""
        row["peak_mb"] = f"{int(kib) / 1024:.0f}" if kib.isdigit() else ""
        # The process's CPU time less the benchmark's own check of the file's rules.
        cpu = measured.get("cpu_s") or ""
        row["cpu_s"] = f"{max(0.0, float(cpu) - float(row.get('rule_check_s') or 0)):.2f}" if cpu else ""
        rows.setdefault(row["file"], {})[engine] = row

def fet_completed(row):
    return row["status"].startswith("Simulation successful")

# fet-cl's runs of a file, stood for by its median run (the faster of the middle two for an even
# count; a run that did not complete counts as slower than every one that did), which also
# carries the range of the runs that completed.
def fet_median_runs():
    runs = {}
    for row in csv.DictReader(open(os.path.join(out, "fet-cl.csv"), encoding="utf-8")):
        runs.setdefault(row["file"], []).append(row)
    medians = {}
    for file, file_runs in runs.items():
        ordered = sorted(file_runs, key=lambda row: (not fet_completed(row), float(row["seconds"])))
        median = dict(ordered[(len(ordered) - 1) // 2])
        done = [float(row["seconds"]) for row in ordered if fet_completed(row)]
        spread = f"{min(done):.2f}-{max(done):.2f}, " if done else ""
        median["runs"] = f"{spread}{len(done)} of {len(ordered)} complete"
        medians[file] = median
    return medians

fet = fet_median_runs()

def complete(row):
    return (not row["error"] and int(row["sessions"]) > 0 and row["placed"] == row["sessions"]
            and row["collisions"] == "0" and row["validation_errors"] == "0")

def to_complete(row):
    return f"{float(row['total_s']):.2f}" if complete(row) else "–"

# The file's own rules a complete timetable breaks; empty for a file that is no .fet.
def rules_broken(row):
    if not row.get("file_rules_broken"):
        return ""
    return row["file_rules_broken"] if complete(row) else "–"

lines = [
    "# Solver benchmark",
    "",
    f"{datetime.datetime.utcnow():%Y-%m-%d %H:%M} UTC; limit {limit} s per file and engine; generated schools "
    f"with seed {seed}; {cores} cores, load average {load_before} before and {load_after} after the run.",
    "",
    "Every file is solved from its .fet through our FET importer: the generated schools are written as .fet "
    "files with only the rules the importer maps exactly, the same files fet-cl is given. \"to complete\" is "
    "the whole run (import, validation, solve, validation) when it ends with every session placed; cpu is "
    "the process's user and system time, which a loaded machine changes much less than the wall time; peak "
    "memory is the process's largest resident size. \"file rules broken\" counts, for a complete timetable of "
    "a .fet file, the file's own full-weight rules it breaks (every active activity placed, no clash, and each "
    "kind our importer maps), checked on the file's activities apart from our validation; the kinds are "
    "listed below the table, the findings in the log.",
    "",
    "| file | engine | sessions | placed | collisions | validation errors | wish cost | unmapped | "
    "import s | validate s | solve s | total s | to complete s | cpu s | peak MB | longest stretch ms | "
    "file rules broken | note |",
    "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|",
]
for file, by_engine in rows.items():
    for engine, row in by_engine.items():
        stretch = "" if row["stretch_ms"] is None else f"{row['stretch_ms']:.1f}"
        note = row["error"] or ("complete" if complete(row) else "incomplete")
        lines.append(
            f"| {short(file)} | {engine} | {row['sessions']} | {row['placed']} | {row['collisions']} | "
            f"{row['validation_errors']} | {row['wish_cost']} | {row['unmapped_constraints']} | {row['import_s']} | "
            f"{row['validate_s']} | {row['solve_s']} | {row['total_s']} | {to_complete(row)} | {row['cpu_s']} | "
            f"{row['peak_mb']} | "
            f"{stretch} | {rules_broken(row)} | {note} |")

broken_rules = []
for file, by_engine in rows.items():
    for engine, row in by_engine.items():
        if rules_broken(row) not in ("", "–", "0"):
            kinds = ", ".join(f"{kind} {broken} of {checked}"
                              for kind, (checked, broken) in row["file_rules"].items() if broken)
            broken_rules.append(f"- {short(file)} ({engine}): {kinds}")
if broken_rules:
    lines += ["", "Rules of the file that complete timetables break (broken of checked, by kind; the findings "
              "are in solve-<engine>.log):", ""] + broken_rules

# Rows of our times beside fet-cl's for files both solve, each ratio ours over fet-cl's where both
# completed, and the median ratio per engine.
def beside_fet_cl(files):
    table = [
        "| file | sessions | " + " | ".join(f"{engine} s" for engine in engines)
        + " | fet-cl | fet-cl s | fet-cl cpu s | fet-cl runs s | "
        + " | ".join(f"{engine} / fet-cl" for engine in engines) + " |",
        "|---|---:|" + "---:|" * len(engines) + "---|---:|---:|---|" + "---:|" * len(engines),
    ]
    ratios = {engine: [] for engine in engines}
    for file in files:
        by_engine = rows[file]
        fet_seconds = float(fet[file]["seconds"])
        fet_complete = fet_completed(fet[file])
        times, shares = [], []
        for engine in engines:
            row = by_engine.get(engine)
            times.append(to_complete(row) if row else "")
            if row and complete(row) and fet_complete and fet_seconds > 0:
                ratio = float(row["total_s"]) / fet_seconds
                ratios[engine].append(ratio)
                shares.append(f"{ratio:.2f}")
            else:
                shares.append("–")
        sessions = next(iter(by_engine.values()))["sessions"]
        table.append(f"| {short(file)} | {sessions} | " + " | ".join(times) + f" | {fet[file]['status']} | "
                     f"{fet_seconds:.2f} | {fet[file].get('cpu_s') or ''} | {fet[file]['runs']} | "
                     + " | ".join(shares) + " |")
    medians = [f"{engine} {statistics.median(ratios[engine]):.2f}" if ratios[engine]
               else f"{engine} none (no file completed by both)" for engine in engines]
    return table + ["", "Median ratio to fet-cl: " + ", ".join(medians) + "."]

# A section of its own for files beside fet-cl, when there are any.
def section_beside_fet_cl(title, text, files):
    return ["", f"## {title}", "", text, ""] + beside_fet_cl(files) if files else []

lines += section_beside_fet_cl(
    "Beside fet-cl",
    "The .fet files our importer maps without loss, so both solve the same problem, with the same time "
    "limit. Our time is the whole run to a complete timetable (– when it ended incomplete); fet-cl's is "
    f"the wall time of its median run of {fet_runs} (it seeds its search afresh each run), with that run's "
    "CPU time (ours is in the cpu column above) and the range of its runs that completed. The ratio is ours "
    "over fet-cl's median run where both completed.",
    [file for file in rows if file in fet and file not in hard + tight + slack + ordinary])
lines += section_beside_fet_cl(
    "Tight generated schools",
    "Generated schools named tight-SESSIONS-SPARE: every group's week holds its lectures and no spare "
    "period, and the teachers fill every period with SPARE percent of full weeks to spare, so that fet-cl "
    "needs seconds. Each is mapped without loss, as the table beside fet-cl above, with the same time limit; "
    "the median ratio counts the files both completed (a file neither completes may have no timetable).",
    [file for file in tight if file in rows and file in fet])
lines += section_beside_fet_cl(
    "Generated schools of ordinary slack",
    "Written as the tight schools, but with SPARE percent of full weeks of teachers to spare where fet-cl "
    "needs a second or a few: schools no search finds hard, where the time before the search shows most.",
    [file for file in slack if file in rows and file in fet])

# A section of real files beside fet-cl, which keep rules our importer cannot map.
def section_real_files(title, text, files):
    if not files:
        return []
    section = [
        "",
        f"## {title}",
        "",
        text + " Each keeps rules our importer cannot map (counted as unmapped above), and fet-cl solves the "
        "whole file, those rules included: its median run's time is the one to beat, not a like-for-like "
        "figure. Our time is the whole run to a complete timetable (– when it ended incomplete; the placed "
        "count is in the table above).",
        "",
        "| file | sessions | " + " | ".join(f"{engine} s" for engine in engines)
        + " | fet-cl | fet-cl s | fet-cl cpu s | fet-cl runs s |",
        "|---|---:|" + "---:|" * len(engines) + "---|---:|---:|---|",
    ]
    for file in files:
        by_engine = rows[file]
        times = [to_complete(by_engine[engine]) if engine in by_engine else "" for engine in engines]
        sessions = next(iter(by_engine.values()))["sessions"]
        section.append(f"| {short(file)} | {sessions} | " + " | ".join(times) + f" | {fet[file]['status']} | "
                       f"{float(fet[file]['seconds']):.2f} | {fet[file].get('cpu_s') or ''} | {fet[file]['runs']} |")
    return section

lines += section_real_files(
    "Real files of ordinary difficulty",
    "Real schools of 800 to 1,400 activities that both complete in seconds: a set-up that grows with the "
    "school shows here.",
    [file for file in ordinary if file in rows and file in fet])
lines += section_real_files(
    "Hard real files",
    "Tight real schools that a weaker search fails to complete.",
    [file for file in hard if file in rows and file in fet])

with open(os.path.join(out, "solve.md"), "w", encoding="utf-8") as table:
    table.write("\n".join(lines) + "\n")
print("\n".join(lines))
print(f"\nwritten: {os.path.join(out, 'solve.md')}")
EOF
