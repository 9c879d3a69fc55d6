#!/bin/sh
# Long tables against the same text as paragraphs, two builds in turn:
#   bench/run-tables-bench.sh BEFORE_BUILD AFTER_BUILD [ROWS [RUNS]]
# BEFORE_BUILD and AFTER_BUILD are build folders holding bench/bench_tables
# (e.g. another worktree's build of main and this one's). Prints the
# reader's time (`read`) and the open into a shown box (`measure`) of a
# ROWS x 10 table, the same text as one paragraph a row and one a cell, and
# one row of 100,000 cells; the load average before each round.
set -eu
before=$1/bench/bench_tables
after=$2/bench/bench_tables
rows=${3:-10000}
runs=${4:-3}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export QT_QPA_PLATFORM=offscreen
"$after" generate "$rows" 10 "$dir/table.rtf"
"$after" generate-plain "$rows" 10 "$dir/rows.rtf"
"$after" generate-cells "$rows" 10 "$dir/cells.rtf"
"$after" generate 1 100000 "$dir/row.rtf"
for run in $(seq "$runs"); do
    echo "round $run: $(uptime)"
    for file in rows cells table row; do
        for build in before after; do
            eval bench=\$$build
            echo "$build $("$bench" read "$dir/$file.rtf" 2>/dev/null)"
            echo "$build $("$bench" measure "$dir/$file.rtf" 2>/dev/null)"
        done
    done
done
