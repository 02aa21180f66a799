#!/usr/bin/env python3
"""Writes corvale's manual page (gzipped) from the program's own help.

Usage: manpage.py PROGRAM VERSION OUTPUT.gz

Every command's --help goes into the page as the program prints it, so the
page says what the program built with it does.
"""
import gzip
import re
import subprocess
import sys

program, version, output = sys.argv[1:4]


def help_of(*arguments):
    text = subprocess.run([program, *arguments, "--help"], check=True, capture_output=True, text=True).stdout
    # The program's path as it was run is no part of the page.
    return re.sub(r"^Usage: \S+", "Usage: corvale", text, flags=re.M)


def roff(text):
    """Text set as it is: backslashes escaped, no line taken for a request."""
    lines = []
    for line in text.rstrip("\n").split("\n"):
        line = line.replace("\\", "\\e").replace("-", "\\-")
        lines.append("\\&" + line if line[:1] in (".", "'") else line)
    return "\n".join(lines)


top = help_of()
commands = re.findall(r"^  ([a-z][a-z-]*) ", top.split("Subcommands:", 1)[1], flags=re.M)
description = top.split("\nUsage:", 1)[0]

page = [
    f'.TH CORVALE 1 "" "corvale {version}" "User Commands"',
    ".SH NAME",
    "corvale \\- make infrared remote-control code sets from protocol and device descriptions",
    ".SH SYNOPSIS",
    ".B corvale",
    ".br",
    ".B corvale",
    "\\fICOMMAND\\fR [\\fIOPTIONS\\fR] [\\fIDEVICE\\fR]",
    ".SH DESCRIPTION",
    roff(description),
    ".PP",
    ".nf",
    roff("Usage:" + top.split("\nUsage:", 1)[1]),
    ".fi",
    ".SH COMMANDS",
]
for command in commands:
    page += [f".SS {command}", ".nf", roff(help_of(command)), ".fi"]
page += [
    ".SH FILES",
    "The library (the protocol files and device files) is the first of:",
    "the folder given with \\fB\\-\\-library\\fR; the folder in \\fBCORVALE_LIBRARY\\fR;",
    "a folder \\fIDevice Library\\fR beside the program or in a folder above it;",
    "\\fI$XDG_DATA_HOME/corvale/Device Library\\fR (made on first use as a copy of the installed library);",
    "the installed library, \\fIshare/corvale/Device Library\\fR.",
    ".PP",
    "The outputs' folders (\\fIGenerated Corvales\\fR, \\fISlinke Library\\fR, \\fIADI Library\\fR) are made",
    "beside the program, or in \\fI$XDG_DATA_HOME/corvale\\fR when the program is installed or its folder",
    "cannot be written.",
    ".SH ENVIRONMENT",
    ".TP",
    ".B CORVALE_LIBRARY",
    "The library folder, when \\fB\\-\\-library\\fR is not given.",
    ".TP",
    ".B LIRC_SOCKET_PATH",
    "The LIRC daemon's socket for \\fBsend\\fR, when \\fB\\-\\-lircd\\fR is not given (default \\fI/run/lirc/lircd\\fR).",
    ".TP",
    ".B XDG_DATA_HOME",
    "The user's data folder (default \\fI~/.local/share\\fR).",
    ".TP",
    ".B XDG_CACHE_HOME",
    "Where the commands keep what they read of a library (default \\fI~/.cache\\fR).",
    ".SH EXIT STATUS",
    "0 when the command's run completed, 1 when it failed, 2 for a usage error.",
]
# mtime 0: the same help makes the same file.
with open(output, "wb") as file, gzip.GzipFile(filename="", mode="wb", fileobj=file, mtime=0, compresslevel=9) as out:
    out.write(("\n".join(page) + "\n").encode())
