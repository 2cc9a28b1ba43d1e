#!/usr/bin/python3
"""Turns the benchmark's JSON into the results table and the cost picture.

Usage: report.py BENCH.json PANDAS.json OUT_DIR [README.md]
Writes OUT_DIR/results.md (the table, also printed), OUT_DIR/cost.dat and
OUT_DIR/cost.gp (the gnuplot script that draws OUT_DIR/cost.png); with a
README, replaces the results table there (the lines from the table's
heading to the picture).
"""
import json
import os
import sys

MILLION = 1048576
SCALE_TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def load(path):
    with open(path) as f:
        return json.load(f)


def logbook_rows(get, row):
    """The rows of the logbook benchmarks (a generated year at 1 s), when they ran."""
    open2, open1 = get("LogbookOpen", 2), get("LogbookOpen", 1)
    if not (open2 and open1):
        return
    row("logbook on disk, a year at 1 s: two meters (63,072,000 samples), one (31,536,000)", "≤ 4 B a sample",
        f"{open2['B_per_sample']:.2f} B ({open2['file_MB']:.0f} MB); one meter {open1['B_per_sample']:.2f} B "
        f"({open1['file_MB']:.0f} MB)",
        open2["B_per_sample"] <= 4.0 and open1["B_per_sample"] <= 4.0,
        "blocks of samples encoded in 2 to 3 bytes each, with their summaries and extremes")
    row("opening a year-long logbook", "< 1 s",
        f"{open2['cpu']:.0f} ms CPU ({open2['real']:.0f} ms wall); one meter {open1['cpu']:.0f} ms CPU",
        open2["cpu"] < 1000.0 and open1["cpu"] < 1000.0,
        f"the index it keeps in memory: {open2['index_MB']:.0f} MB (two meters)")
    span2, span1, full = get("LogbookSpanStatistics", 2), get("LogbookSpanStatistics", 1), \
        get("LogbookYearFullStatistics", 2)
    if span2 and span1:
        note = "from the block summaries and the samples of the span's two end blocks"
        if full:
            note += (f"; with the median, percentiles and time above a threshold, a whole year of one meter: "
                     f"{full['cpu'] / 1000:.1f} s CPU (one pass over its samples)")
        row("statistics and exposure of a span anywhere in the year, every meter", "< 50 ms",
            f"{span2['cpu']:.2f} ms CPU ({span2['real']:.2f} ms wall); one meter {span1['cpu']:.2f} ms CPU",
            span2["cpu"] < 50.0 and span1["cpu"] < 50.0, note)
    frame2, frame1 = get("LogbookGraphFrame", 2), get("LogbookGraphFrame", 1)
    if frame2 and frame1:
        row("logbook graph frame while zooming and panning over the year (800×600)", "< 16 ms",
            f"{frame2['cpu']:.1f} ms CPU ({frame2['real']:.1f} ms wall); one meter {frame1['cpu']:.1f} ms CPU",
            frame2["cpu"] < 16.0 and frame1["cpu"] < 16.0,
            "each meter drawn from the kept extremes, or its samples where a pixel column holds few")
    append, commit = get("LogbookAppend", 2), get("LogbookCommitSecond", 2)
    if append:
        per_sample_us = append["cpu"] * 1e3 / 2
        note = ""
        if commit:
            note = (f"the commit of a second of two meters, synced: {commit['cpu']:.2f} ms CPU "
                    f"({commit['real']:.1f} ms wall)")
        row("appending a sample to a running log", "< 50 µs", f"{per_sample_us:.2f} µs CPU",
            per_sample_us < 50.0, note)
    memory = get("LogbookLogMemory", 2)
    if memory:
        flat = abs(memory["heap_MB_32_days"] - memory["heap_MB_8_days"]) < 0.5
        row("memory of a running log of two meters", "flat in the length of the run",
            f"{memory['heap_MB_8_days']:.2f} MB after 8 days, {memory['heap_MB_32_days']:.2f} MB after 32 days",
            flat, f"the writer's SQLite page cache ({memory['sqlite_MB']:.1f} MB) and its open blocks "
                  f"({memory['writer_kB']:.0f} kB)")


def main():
    bench, pandas_result, out = load(sys.argv[1]), load(sys.argv[2]), sys.argv[3]
    runs = {}
    for b in bench["benchmarks"]:
        name, arg = b["name"].split("/")[:2]
        scale = SCALE_TO_MS[b["time_unit"]]
        runs[(name, int(arg))] = {
            "real": b["real_time"] * scale,
            "cpu": b["cpu_time"] * scale,
            **{k: v for k, v in b.items() if isinstance(v, (int, float))},
        }
    # The store sizes the recording benchmarks ran at (others have sizes of their own).
    sizes = sorted({n for (name, n) in runs if name == "RecordTick"})

    def get(name, n=MILLION):
        return runs.get((name, n))

    rows = []

    def row(work, target, measured, ok, note=""):
        verdict = "met" if ok else "NOT met"
        if ok is None:
            verdict = "—"
        rows.append(f"| {work} | {target} | {measured} | {verdict} | {note} |")

    tick = get("RecordTick")
    tick_small = get("RecordTick", sizes[0])
    row("one automatic sample, 1,048,576 in the store", "≤ 1 ms, flat in n",
        f"{tick['cpu'] * 1e3:.1f} µs CPU ({tick['real'] * 1e3:.1f} µs wall); "
        f"{tick_small['cpu'] * 1e3:.1f} µs at {sizes[0]:,}",
        tick["cpu"] <= 1.0 and tick["cpu"] <= 2 * tick_small["cpu"] + 0.01)
    redraw = get("GraphRedraw")
    before = get("GraphRedrawEverySample")
    row("full graph redraw of 1,048,576 samples (400×300)", "≤ 5 ms",
        f"{redraw['cpu']:.2f} ms CPU ({redraw['real']:.2f} ms wall)", redraw["cpu"] <= 5.0,
        f"visiting every sample: {before['cpu']:.1f} ms CPU")
    write = get("RecordFileWrite")
    read = get("RecordFileRead")
    row("record file write (atomic, fsync) of 1,048,576 samples", "≤ 60 ms",
        f"{write['cpu']:.1f} ms CPU ({write['real']:.1f} ms wall)", write["cpu"] <= 60.0,
        f"{write.get('bytes', 0) / 1e6:.1f} MB; wall includes the disk flush")
    row("record file read (staged) of 1,048,576 samples", "≤ 60 ms",
        f"{read['cpu']:.1f} ms CPU ({read['real']:.1f} ms wall)", read["cpu"] <= 60.0)
    cli = get("CliExport")
    inprog = get("CsvExportInProgram")
    pandas_ms = pandas_result["seconds"] * 1e3 if pandas_result.get("available") else None
    if pandas_ms is None:
        pandas_note = f"pandas comparison not run: {pandas_result.get('reason', 'pandas unavailable')}"
    else:
        pandas_note = f"pandas {pandas_result['version']} to_csv of the same rows: {pandas_ms:.0f} ms"

    def export_row(work, result, note=""):
        """A CSV export against its goal: at most 150 ms wall, at least ten times pandas."""
        wall = result["real"]
        cpu = result.get("child_cpu_ms", result["cpu"])
        ok = wall <= 150.0
        text = note
        if pandas_ms is not None:
            speedup = pandas_ms / wall
            ok = ok and speedup >= 10.0
            text = f"{speedup:.1f}× pandas (wall)" + (f"; {note}" if note else "")
        row(work, "≤ 150 ms wall, ≥ 10× pandas", f"{wall:.0f} ms wall ({cpu:.0f} ms CPU)", ok, text)

    export_row("`lumetrevisor-cli export` of 1,048,576 samples, end to end", cli,
               pandas_note + f"; in the program: {inprog['cpu']:.0f} ms CPU ({inprog['real']:.0f} ms wall)")
    for name, word in (("CliExportUtf8Bom", "utf-8-bom"), ("CliExportCp932", "cp932")):
        result = get(name)
        if result:
            export_row(f"`lumetrevisor-cli export --encoding {word}` of 1,048,576 samples", result)
    selection = get("CsvExportSelection")
    if selection:
        export_row("analysis window's CSV of a selection of 1,048,575 samples, in the program", selection,
                   "wall includes the disk flush")
    row("memory per stored sample (1,048,576 samples)", "≤ 40 bytes",
        f"{tick['store_B_per_sample']:.1f} B (store + graph pyramid); heap {tick['heap_B_per_sample']:.1f} B",
        tick["store_B_per_sample"] <= 40.0 and tick["heap_B_per_sample"] <= 40.0)
    report = get("SurveyReportPdf", 1000)
    if report:
        row("PDF report of a 1,000-point survey", "< 1 s",
            f"{report['cpu']:.0f} ms CPU ({report['real']:.0f} ms wall)",
            report["cpu"] < 1000.0, "plan, two maps, 24 pages of points, in memory")
    redraw_plan = get("SurveyPlanRedraw", 1000)
    if redraw_plan:
        row("survey window redraw: plan and map of 1,000 points at 800×600", "< 30 ms",
            f"{redraw_plan['cpu']:.1f} ms CPU ({redraw_plan['real']:.1f} ms wall)", redraw_plan["cpu"] < 30.0,
            "drawn and painted, as after a capture")
    frame = get("AnalysisViewFrame")
    if frame:
        row("analysis graph frame while zooming and panning over 1,048,576 samples (800×600)", "< 16 ms",
            f"{frame['cpu']:.1f} ms CPU ({frame['real']:.1f} ms wall)", frame["cpu"] < 16.0,
            "view drawn from the summary pyramid and painted into an image")
    survey = get("SurveyResults", 10000)
    survey_lamps = get("SurveyResultsArtificial", 10000)
    if survey and survey_lamps:
        row("survey results and verdict over 10,000 points", "< 1 ms",
            f"{survey['cpu'] * 1e3:.1f} µs CPU ({survey['real'] * 1e3:.1f} µs wall)",
            survey["cpu"] < 1.0 and survey_lamps["cpu"] < 1.0,
            f"over the artificial light of a lamps-off pass: {survey_lamps['cpu'] * 1e3:.1f} µs CPU")
    judged = get("MainsFailureJudgement", 108000)
    if judged:
        row("judging a 3-hour mains-failure test at the fast interval (108,000 samples)", "< 10 ms",
            f"{judged['cpu']:.2f} ms CPU ({judged['real']:.2f} ms wall)", judged["cpu"] < 10.0,
            "every sample visited")
    stats, stats_records = get("RunStatistics"), get("RunStatisticsFromRecords")
    row("whole-run statistics of 1,048,576 samples (median, percentiles, time above thresholds)", "≤ 30 ms",
        f"{stats['cpu']:.1f} ms CPU from the summary; {stats_records['cpu']:.1f} ms CPU from the records",
        stats["cpu"] <= 30.0 and stats_records["cpu"] <= 30.0)
    span, summary = get("SpanQuery"), get("SummaryAppend")
    row("a span's minimum, maximum, mean and exposure from the summary (1,048,576 samples)", "≤ 1 ms",
        f"{span['cpu'] * 1e3:.2f} µs CPU", span["cpu"] <= 1.0,
        f"the summary: {summary['summary_B_per_sample']:.1f} B a sample, built sample by sample in "
        f"{summary['cpu']:.1f} ms CPU")
    logbook_rows(get, row)
    desktop_path = os.path.join(out, "desktop.json")
    desktop = load(desktop_path) if os.path.exists(desktop_path) else {"available": False, "reason": "not run"}
    if desktop.get("available"):
        row("desktop program start to first painted main window (offscreen)", "≤ 250 ms",
            f"{desktop['median_ms']:.0f} ms (median of {desktop['runs']} starts)", desktop["median_ms"] <= 250.0,
            f"wall time from process start to the first paint; fastest {desktop['min_ms']:.0f} ms, "
            f"slowest {desktop['max_ms']:.0f} ms")
    else:
        row("desktop program start to first painted main window (offscreen)", "≤ 250 ms", "not measured", None,
            desktop.get("reason", ""))

    table = ["| work | target | measured | verdict | note |", "|---|---|---|---|---|"] + rows
    context = bench.get("context", {})
    load_avg = ", ".join(f"{v:.1f}" for v in context.get("load_avg", []))
    text = "\n".join(table) + "\n\n" + (
        f"Measured on {context.get('num_cpus', '?')} CPUs at {context.get('mhz_per_cpu', '?')} MHz, "
        f"load average {load_avg or 'unknown'} when the benchmark started; {context.get('date', '')}.\n")
    # Rows measured in a run of their own (merged into the results of another).
    for name, extra in bench.get("separate_contexts", {}).items():
        extra_load = ", ".join(f"{v:.1f}" for v in extra.get("load_avg", []))
        text += (f"The {name} rows: measured on {extra.get('num_cpus', '?')} CPUs, load average "
                 f"{extra_load or 'unknown'} when they started; {extra.get('date', '')}.\n")
    with open(os.path.join(out, "results.md"), "w") as f:
        f.write(text)
    print(text)
    if len(sys.argv) > 4:
        with open(sys.argv[4]) as f:
            readme = f.read()
        start = readme.index("| work | target | measured |")
        end = readme.index("![Cost against samples in the run]")
        with open(sys.argv[4], "w") as f:
            f.write(readme[:start] + text + "\n" + readme[end:])

    series = ["RecordTick", "GraphRedraw", "GraphRedrawEverySample", "RecordFileWrite", "RecordFileRead",
              "CsvExportInProgram", "CliExport"]
    with open(os.path.join(out, "cost.dat"), "w") as f:
        f.write("# n " + " ".join(series) + "   (CPU ms; CliExport: the child's CPU ms)\n")
        for n in sizes:
            values = []
            for s in series:
                r = runs.get((s, n))
                v = "NaN" if r is None else (r.get("child_cpu_ms", r["cpu"]) if s == "CliExport" else r["cpu"])
                values.append(f"{v:.6g}" if v != "NaN" else v)
            f.write(f"{n} " + " ".join(values) + "\n")
    titles = ["one automatic sample", "full graph redraw", "redraw visiting every sample (before)",
              "record file write (atomic)", "record file read (staged)", "CSV export in the program",
              "lumetrevisor-cli export"]
    plots = ", ".join(f"'cost.dat' using 1:{i + 2} with linespoints title '{t}'" for i, t in enumerate(titles))
    with open(os.path.join(out, "cost.gp"), "w") as f:
        f.write(f"""set terminal pngcairo size 900,560 font 'sans,10'
set output 'cost.png'
set title 'Cost against samples in the run (CPU time, release build)'
set xlabel 'samples'
set ylabel 'milliseconds'
set logscale xy
set xrange [8000:1.4e6]
set format x '%.0s%c'
set key left top
set grid
plot {plots}
""")


if __name__ == "__main__":
    main()
