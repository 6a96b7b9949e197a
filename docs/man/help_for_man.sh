#!/bin/sh
# Runs a tool with the given arguments and hands its output to help2man with
# the usage block in the form help2man reads as a synopsis: "Usage:" for the
# tool's "usage:", each further form as an "or:" line, and a form wrapped
# over several lines joined into one.
# usage: help_for_man.sh TOOL [ARGUMENTS...]
tool="$1"
shift
name=$(basename "$tool")
"$tool" "$@" | awk -v name="$name" '
  usage && /^$/ { usage = 0 }
  NR == 1 && sub(/^usage:/, "Usage:") { usage = 1; line = $0; next }
  usage && $1 == name { print line; sub(/^ +/, ""); line = "  or:  " $0; next }
  usage { sub(/^ +/, " "); line = line $0; next }
  { if (line != "") { print line; line = "" } print }
  END { if (line != "") print line }'
