#!/usr/bin/env bash
# Runs the program on the bundled sample: writes the sample into a fresh
# scratch folder, starts the program there in this terminal, and says where
# the output files are.
set -euo pipefail
build=${1:-build}
top=$(cd "$(dirname "$0")/.." && pwd)
binary="$top/$build/zephranol"
work="$top/scratch/sample-run"
rm -rf "$work"
mkdir -p "$work"
python3 "$top/tools/make_sample.py" "$work"
echo "Sample: 8 matrices (Matr1.dbf ... Matr8.dbf, 4 rows x 5 columns) and histcite.net in $work"
echo "Suggested answers: 8 matrices, 4 rows, 5 columns, D (diffusion) or C (codification)."
cd "$work"
status=0
"$binary" || status=$?
echo
echo "Exit status $status. The output files are in $work:"
ls -l "$work"
exit "$status"
