#!/usr/bin/env python3
"""Runs command A and command B by turns, PAIRS times each, their output to
/dev/null, and prints each one's median processor time (user and system, as
the kernel counts it for the child, in microseconds) and the median of the
pairs' ratios B / A. Taking turns puts a change of the machine's load on
both; processor time is disturbed less by other work than the clock.

    cpu_pairs.py PAIRS A-ARGS... -- B-ARGS...
"""
import os
import statistics
import sys


def cpu_seconds(args):
    pid = os.fork()
    if pid == 0:
        null = os.open(os.devnull, os.O_WRONLY)
        os.dup2(null, 1)
        os.dup2(null, 2)
        try:
            os.execvp(args[0], args)
        finally:
            os._exit(127)
    _, status, usage = os.wait4(pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{' '.join(args)} failed")
    return usage.ru_utime + usage.ru_stime


def main():
    pairs = int(sys.argv[1])
    split = sys.argv.index("--")
    a, b = sys.argv[2:split], sys.argv[split + 1:]
    times_a, times_b, ratios = [], [], []
    for _ in range(pairs):
        ta, tb = cpu_seconds(a), cpu_seconds(b)
        times_a.append(ta)
        times_b.append(tb)
        ratios.append(tb / ta)
    print(f"{statistics.median(times_a):.4f} {statistics.median(times_b):.4f} {statistics.median(ratios):.2f}")


main()
