#!/usr/bin/env python3
"""goals.py RESULT.json...: the goals of the benchmarks as measured ratios.

Reads Google Benchmark JSON output and prints one Markdown table row per
goal: what is compared, the measured ratio, the limit and whether it holds.
A goal whose benchmarks did not run is shown as not measured; a benchmark
that reported an error is listed after the tables and makes the exit status 1.
"""
import json
import sys

SCALE = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def load(paths):
    """The runs by name; of repeated runs the median, which a busy machine
    disturbs least."""
    runs, medians, errors = {}, {}, []
    for path in paths:
        with open(path) as f:
            data = json.load(f)
        for b in data.get("benchmarks", []):
            if b.get("error_occurred"):
                errors.append(f"{b['name']}: {b.get('error_message', 'failed')}")
                continue
            if b.get("run_type", "iteration") == "aggregate":
                if b.get("aggregate_name") != "median":
                    continue
                target = medians
            else:
                target = runs
            name = b.get("run_name", b["name"]).replace("/real_time", "")
            name = name.replace("/iterations:1", "").replace("/repeats:1", "")
            b["seconds"] = b["real_time"] * SCALE[b.get("time_unit", "ns")]
            target[name] = b
    runs.update(medians)
    return runs, errors


def value(runs, name, field):
    run = runs.get(name)
    if run is None:
        return None
    return run["seconds"] if field == "seconds" else run.get(field)


def main(paths):
    runs, errors = load(paths)
    rows = []

    def goal(text, numerator, denominator, limit, at_least=False):
        if numerator is None or denominator in (None, 0):
            rows.append((text, "not measured", limit, "?"))
            return
        ratio = numerator / denominator
        holds = ratio >= limit if at_least else ratio <= limit
        rows.append((text, f"{ratio:.2f}", ("≥ " if at_least else "≤ ") + str(limit), "yes" if holds else "NO"))

    def linear(text, bench, small, large, unit):
        field = "s_per_" + unit
        goal(f"{text}: time per {unit} at {large} / at {small}",
             value(runs, f"{bench}/{large}", field), value(runs, f"{bench}/{small}", field), 1.5)

    linear("Whole export (kshexport)", "BM_WholeExport", 10000, 1000000, "triangle")
    linear("Object database, single object", "BM_ObjectDatabase", 10000, 1000000, "triangle")
    linear("Normal encoding, single object", "BM_NormalEncoding", 10000, 1000000, "triangle")
    linear("Sequences phase, sequence scene", "BM_Sequences", 50, 500, "key")
    linear("Whole export, sequence scene", "BM_WholeExportSequence", 50, 500, "key")
    linear("Reading the files", "BM_ReadFiles", 10000, 1000000, "triangle")
    linear("Object phase (database, extraction, encoding)", "BM_ObjectPhase", 10000, 1000000, "triangle")
    for n in (10000, 100000, 1000000):
        goal(f"Shape file writer / copy of its bytes to a file, {n} triangles",
             value(runs, f"BM_WriteShape/{n}", "seconds"), value(runs, f"BM_CopyShapeBytes/{n}", "seconds"), 4)
    goal("encodeNormal speed-up over the brute-force search (random unit vectors)",
         value(runs, "BM_EncodeNormalBruteForce", "seconds"), value(runs, "BM_EncodeNormal", "seconds"), 10,
         at_least=True)
    # At 10 000 triangles the plug-in file's own size outweighs the shape
    # file; the peer's peak memory is the measure there is.
    for n in (100000, 1000000):
        goal(f"Peak memory of the whole export / shape file size, {n} triangles",
             value(runs, f"BM_WholeExport/{n}", "rss_per_shape_byte"), 1.0, 8)
    n = 1000000
    read = value(runs, f"BM_ReadInputs/{n}", "seconds")
    copy = value(runs, f"BM_CopyOutput/{n}", "seconds")
    goal("Whole export of 1 000 000 triangles / (read inputs + copy output)",
         value(runs, f"BM_WholeExport/{n}", "seconds"), None if read is None or copy is None else read + copy, 10)
    for pinned, cores, limit in ((0, "all cores", 0.5), (1, "two cores (taskset -c 0,1)", 0.8)):
        ours, peer = f"BM_VersusPeerOurs/{n}/{pinned}", f"BM_VersusPeerPeer/{n}/{pinned}"
        goal(f"Whole export of 1 000 000 triangles / the peer's (assimp export), {cores}, best of 5",
             value(runs, ours, "best_seconds"), value(runs, peer, "best_seconds"), limit)
        goal(f"Peak memory of the whole export / the peer's, {cores}",
             value(runs, ours, "peak_rss"), value(runs, peer, "peak_rss"), 1.0)

    print("| Goal | Measured | Limit | Met |")
    print("|---|---|---|---|")
    for text, measured, limit, met in rows:
        print(f"| {text} | {measured} | {limit} | {met} |")

    print()
    print("| Benchmark | Time | Per unit | Peak memory |")
    print("|---|---|---|---|")
    for name, run in sorted(runs.items()):
        per = [f"{run[k] * 1e9:.1f} ns/{k[6:]}" for k in run if k.startswith("s_per_")]
        memory = run.get("peak_rss", run.get("peak_heap"))
        mem = f"{memory / 2**20:.1f} MiB" if memory is not None else ""
        seconds = run.get("best_seconds", run["seconds"])
        print(f"| {name} | {seconds * 1e3:.2f} ms | {' '.join(per)} | {mem} |")

    for error in errors:
        print(f"failed: {error}")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
