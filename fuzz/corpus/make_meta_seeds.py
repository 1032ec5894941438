#!/usr/bin/env python3
"""Writes the seeds of the data-file metadata fuzz target.

Run from this directory: python3 make_meta_seeds.py
The texts are built with Python's json module, independently of the program's code; the
fuzz target reads them for a block of channels 0 and 2 (ranges 0 and 1), 1000 points.
"""
import json
import os

CHANNELS = [{"channel": 0, "range_index": 0, "range_volts": 5.0, "delay_in_frame_us": 0.0},
            {"channel": 2, "range_index": 1, "range_volts": 1.6, "delay_in_frame_us": 10.0}]
BASE = {"format": "qarn_test data file metadata", "format_version": 1, "data_file": "run.dat",
        "points": 1000, "channels": CHANNELS, "frame_rate_khz": 50.0, "adc_rate_khz": 100.0,
        "inter_frame_delay_ms": 0.0, "module": "Qarn", "start_condition": {"mode": "none"},
        "acquired_at": "2025-03-01T09:30:00Z", "program": "qarn_test 0.1"}


def variant(**changes):
    v = dict(BASE)
    v.update(changes)
    return json.dumps(v, indent=2, ensure_ascii=False).encode()


SEEDS = {
    "acquired.json": variant(),
    "unknown_rates.json": variant(frame_rate_khz=None, adc_rate_khz=None, module=None),
    "digital_start.json": variant(start_condition={"mode": "digital", "mask": 129,
                                                   "lines": "low"}),
    "analog_start.json": variant(start_condition={
        "mode": "analog", "channel": 5, "range_index": 3, "range_volts": 0.16,
        "threshold_code": -1200, "threshold_volts": -0.09375, "kind": "crossing",
        "direction": "rising"}),
    "later_version.json": variant(format_version=2, extra={"a": [1, 2, {"b": None}]}),
    "other_block.json": variant(points=999),
    "frames_too_fast.json": variant(frame_rate_khz=150.0),
    "cyrillic_module.json": variant(module="Модуль №7"),
    "escapes.json": b'{"format": "qarn_test data file metadata", "format_version": 1, '
                    b'"points": 1000, "channels": [{"channel": 0, "range_index": 0}, '
                    b'{"channel": 2, "range_index": 1}], "module": "\\u041c\\ud83d\\ude00\\n"}',
    "deep.json": b"[" * 40 + b"]" * 40,
    "truncated.json": variant()[:120],
    "not_json.json": b"frame_rate_khz = 50\n",
}

for name, text in SEEDS.items():
    with open(os.path.join("data_meta", name), "wb") as f:
        f.write(text)
