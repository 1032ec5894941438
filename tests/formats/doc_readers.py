#!/usr/bin/env python3
"""Runs the Python readers of docs/file-formats.md, as they stand there, in a directory
that holds qarntest.cfg, run.dat and run.dat.json, and prints what they read.

usage: doc_readers.py DOC DIRECTORY
"""
import os
import re
import sys

doc, directory = sys.argv[1], sys.argv[2]
with open(doc, encoding="utf-8") as f:
    blocks = re.findall(r"```python\n(.*?)```", f.read(), re.S)
os.chdir(directory)
names = {}
for block in blocks:
    exec(block, names)
s, codes, volts, t = names["settings"], names["codes"], names["volts"], names["t"]
print("settings", s["NPoints"], s["RatekHz"], list(s["ChannelOn"]), s["InterKadrDelay"],
      s["AllChanDraw"], list(s["MaxX"]))
print("data", names["channels"], names["points"], list(names["in_block"]),
      codes[0].tolist(), codes[-1].tolist(), "%.6f" % volts[1, 1])
print("meta", names["rate_hz"], t.shape, "%.9f" % t[1, 1])
