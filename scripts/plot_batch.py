#!/usr/bin/python3
"""plot_batch.py FILE.jsonl OUT.png: one picture of a `brawl batch` run (Debian's python3 and
its python3-matplotlib).

Three panels: the group size of every fighter over time in one match (the first of the
batch, or --seed S), how long the matches lasted, and the knock-outs of the batch by cause.
"""
import argparse
import json
import sys

CAUSES = ("punch", "landing", "bomb", "train")


def read_lines(path):
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.readlines()
    except (OSError, UnicodeDecodeError) as e:
        sys.exit(f"plot_batch: cannot read {path}: {e}")
    matches = []
    for number, line in enumerate(lines, 1):
        if not line.strip():
            continue
        try:
            match = json.loads(line)
        except json.JSONDecodeError as e:
            sys.exit(f"plot_batch: {path}, line {number}: not JSON ({e.msg})")
        for field in ("seed", "duration", "knockOuts", "groupBySecond"):
            if field not in match:
                sys.exit(f"plot_batch: {path}, line {number}: no '{field}'")
        matches.append(match)
    if not matches:
        sys.exit(f"plot_batch: {path} holds no matches")
    return matches


def pick(matches, seed):
    if seed is None:
        return matches[0]
    for match in matches:
        if match["seed"] == seed:
            return match
    sys.exit(f"plot_batch: no match of seed {seed} in the batch")


def draw_groups(axis, match):
    for name, sizes in sorted(match["groupBySecond"].items()):
        axis.step(range(1, len(sizes) + 1), sizes, where="post", label=name)
    axis.set_title(f"Group sizes, seed {match['seed']} (winner: {match.get('winner') or '-'})")
    axis.set_xlabel("second of play")
    axis.set_ylabel("minions following")
    axis.yaxis.get_major_locator().set_params(integer=True)
    axis.legend(fontsize="small", ncol=2)


def draw_durations(axis, matches):
    durations = [m["duration"] for m in matches]
    axis.hist(durations, bins=min(20, max(5, len(durations) // 3)), color="tab:blue")
    axis.set_title(f"Match lengths ({len(matches)} matches)")
    axis.set_xlabel("seconds of play")
    axis.set_ylabel("matches")
    axis.yaxis.get_major_locator().set_params(integer=True)


def draw_knockouts(axis, matches):
    totals = [sum(m["knockOuts"].get(cause, 0) for m in matches) for cause in CAUSES]
    bars = axis.bar(CAUSES, totals, color=["tab:red", "tab:orange", "tab:purple", "tab:gray"])
    axis.bar_label(bars)
    axis.set_title("Knock-outs by cause, whole batch")
    axis.set_ylabel("knock-outs")


def main():
    parser = argparse.ArgumentParser(description="One picture of a `brawl batch` run.")
    parser.add_argument("batch", help="the JSON lines `brawl batch --out` wrote")
    parser.add_argument("out", help="the PNG to write")
    parser.add_argument("--seed", type=int, help="the match whose group sizes are drawn")
    args = parser.parse_args()
    matches = read_lines(args.batch)
    try:
        import matplotlib

        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        sys.exit("plot_batch: needs matplotlib (scripts/setup.sh installs python3-matplotlib)")
    figure, axes = plt.subplots(1, 3, figsize=(18, 5.5))
    draw_groups(axes[0], pick(matches, args.seed))
    draw_durations(axes[1], matches)
    draw_knockouts(axes[2], matches)
    mode = matches[0].get("mode", "?")
    figure.suptitle(f"brawl batch: {len(matches)} {mode} matches")
    figure.tight_layout()
    figure.savefig(args.out, dpi=100)
    print(f"plot_batch: wrote {args.out}")


if __name__ == "__main__":
    main()
