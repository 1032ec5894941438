#!/usr/bin/python3
"""The measurement set of one channel's record, written again in numpy from its
definitions (docs/measurements.md), as the reference the library is checked against.

Usage: reference.py MANIFEST
  MANIFEST is a JSON list of records, each {"name", "file", "rate", "range", "unit"}:
  "file" holds the samples as little-endian doubles, "rate" is in Hz, "range" the volts
  of code 2048, "unit" "codes" or "volts". For every record it prints lines
      NAME KEY VALUE
  VALUE is a number, a comma-separated list of numbers, or !REASON when the figure has
  none. The records come from the tests (seeded generators); this file makes none.

Needs Debian's python3-numpy (/usr/bin/python3).
"""
import json
import sys

import numpy as np

BITS = 12
CODE_MIN, CODE_MAX = -2048, 2047
FULL_SCALE_CODES = 2048.0
BH7 = np.array([0.27105140069342, 0.43329793923448, 0.21812299954311, 0.06592544638803,
                0.01081174209837, 0.00077658482522, 0.00001388721735])
HALF = 7                      # bins either side of a line's nearest bin
HARMONICS = range(2, 7)
MIN_SPECTRUM = 256
TONE_OVER_NOISE = 10.0
RESOLVED_SHARE = 1e-20        # of the tone's power: less is rounding
DC_ONLY_RMS_LSB = 0.05
LARGEST = 1e100               # beyond it a value counts as not finite
MIN_FIT = 16
FIT_ITERATIONS = 30
SETTLED, ACCEPTABLE = 1e-9, 1e-6
MIN_HITS_PER_CODE, MIN_CODES, PHASE_GAP_WARN, PHASE_GAP_FAIL = 16, 4, 0.1, 1.0
SINE_TO_Q_DB = 10 * np.log10(1.5)
DB_PER_BIT = 20 * np.log10(2.0)

DC, TONE, HARMONIC = 1, 2, 3   # bin owners; 0 is noise


class Missing(Exception):
    def __init__(self, reason):
        super().__init__(reason)
        self.reason = reason


def scale_of(rec):
    lsb = rec["range"] / FULL_SCALE_CODES if rec["unit"] == "volts" else 1.0
    vpu = 1.0 if rec["unit"] == "volts" else rec["range"] / FULL_SCALE_CODES
    return lsb, FULL_SCALE_CODES * lsb, vpu


def facts(x, lsb):
    """(reason, clipped): None, "not_finite" or "dc_only"."""
    if not np.all(np.abs(x) <= LARGEST):
        return "not_finite", False
    clipped = bool(np.any((x <= (CODE_MIN + 0.5) * lsb) | (x >= (CODE_MAX - 0.5) * lsb)))
    if np.std(x) < DC_ONLY_RMS_LSB * lsb:
        return "dc_only", clipped
    return None, clipped


def window(n):
    i = np.arange(n)
    terms = [(-1) ** m * c * np.cos(2 * np.pi * m * i / n) for m, c in enumerate(BH7)]
    return np.sum(terms, axis=0)


def bin_weights(n):
    w = np.ones(n // 2 + 1)
    w[0] = 0.5
    if n % 2 == 0:
        w[-1] = 0.5
    return w


def power_spectrum(x):
    n = len(x)
    w = window(n)
    spectrum = np.fft.rfft(w * x)
    p = bin_weights(n) * 2.0 * np.abs(spectrum) ** 2 / (n * np.sum(w * w))
    return p, np.sum(w * x) / np.sum(w)


def fold(b, n):
    r = np.fmod(b, n)
    return n - r if r > n / 2 else r


def take(p, weights, owner, centre, tag):
    """The free bins of the lobe about centre: (power, weight, count, centroid)."""
    idx = np.arange(max(0, centre - HALF), min(len(p) - 1, centre + HALF) + 1)
    idx = idx[owner[idx] == 0]
    if tag:
        owner[idx] = tag
    power = p[idx].sum()
    where = (idx * p[idx]).sum() / power if power > 0 else float(centre)
    return power, weights[idx].sum(), len(idx), where


def spectral(x, rate, lsb, full_scale, vpu):
    out = {}
    n = len(x)
    reason, clipped = facts(x, lsb)
    tone_keys = ["freq_hz", "amp", "amp_v", "amp_dbfs", "sinad", "snr", "thd", "sfdr_dbc",
                 "sfdr_dbfs", "spur_hz", "enob", "enob_fs", "floor_dbfs", "nsd"]
    tone_keys += [f"hd{j}" for j in HARMONICS] + [f"hd{j}_hz" for j in HARMONICS]

    def missing_all(why, keys):
        for k in keys:
            out[k] = Missing(why)

    if reason == "not_finite":
        out["status"] = reason
        missing_all(reason, tone_keys + ["peak_hz", "offset", "offset_v"])
        return out, None
    p, mean = power_spectrum(x)
    out["offset"] = mean
    out["offset_v"] = mean * vpu
    if n < MIN_SPECTRUM:
        reason = "too_short"
    if reason:
        out["status"] = reason
        missing_all(reason, tone_keys + ["peak_hz"])
        return out, None

    df = rate / n
    weights = bin_weights(n)
    owner = np.zeros(len(p), dtype=int)
    last = len(p) - 1
    dc = take(p, weights, owner, 0, DC)
    peak = HALF + 1 + int(np.argmax(p[HALF + 1:]))
    out["peak_hz"] = peak * df
    tone = take(p, weights, owner, peak, TONE)
    harmonics = []
    for j in HARMONICS:
        b = fold(j * tone[3], n)
        h = take(p, weights, owner, int(np.floor(b + 0.5)), HARMONIC + j)
        harmonics.append((j, b, h))
    noise_bins = owner == 0
    noise_power = p[noise_bins].sum()
    noise_weight = weights[noise_bins].sum()
    candidates = np.where(noise_bins)[0]
    spur_bin = int(candidates[np.argmax(p[candidates])])
    spur = take(p, weights, owner.copy(), spur_bin, 0)

    if peak <= 2 * HALF:
        reason = "tone_near_dc"
    elif peak + HALF >= last:
        reason = "tone_near_nyquist"
    elif tone[0] < TONE_OVER_NOISE * noise_power / noise_weight * tone[1]:
        reason = "no_tone"
    if reason:
        out["status"] = reason
        missing_all(reason, tone_keys)
        return out, None

    out["freq_hz"] = tone[3] * df
    for j, b, _ in harmonics:
        out[f"hd{j}_hz"] = b * df
    if clipped:
        out["status"] = "clipped"
        missing_all("clipped", [k for k in tone_keys if k != "freq_hz" and not k.endswith("_hz")])
        out["spur_hz"] = Missing("clipped")
        return out, tone[3] * df

    fs_power = full_scale ** 2 / 2
    p_tone = tone[0]

    def db(power, reference):
        if not power >= RESOLVED_SHARE * p_tone:
            return Missing("below_resolution")
        return 10 * np.log10(power / reference)

    def neg(value):
        return value if isinstance(value, Missing) else -value

    density = noise_power / noise_weight
    noise = density * n / 2
    distortion = sum(h[0] for _, _, h in harmonics)
    others = noise_power + distortion + density * (dc[1] + tone[1])
    largest, spur_hz, spur_harmonic = spur[0], spur[3] * df, 0
    for j, b, h in harmonics:
        out[f"hd{j}"] = db(h[0], p_tone) if h[2] else Missing("harmonic_hidden")
        if h[0] > largest:
            largest, spur_hz, spur_harmonic = h[0], b * df, j
    out["status"] = "ok"
    out["amp"] = np.sqrt(2 * p_tone)
    out["amp_v"] = out["amp"] * vpu
    out["amp_dbfs"] = db(p_tone, fs_power)
    out["sinad"] = neg(db(others, p_tone))
    out["snr"] = neg(db(noise, p_tone))
    out["thd"] = db(distortion, p_tone)
    out["sfdr_dbc"] = neg(db(largest, p_tone))
    out["sfdr_dbfs"] = neg(db(largest, fs_power))
    out["spur_hz"] = out["sfdr_dbc"] if isinstance(out["sfdr_dbc"], Missing) else spur_hz
    out["spur_harmonic"] = spur_harmonic
    if isinstance(out["sinad"], Missing):
        out["enob"] = out["enob_fs"] = out["sinad"]
    else:
        out["enob"] = (out["sinad"] - SINE_TO_Q_DB) / DB_PER_BIT
        out["enob_fs"] = (out["sinad"] - out["amp_dbfs"] - SINE_TO_Q_DB) / DB_PER_BIT
    out["floor_dbfs"] = db(noise, fs_power * n / 2)
    out["nsd"] = db(noise, fs_power * rate / 2)
    return out, tone[3] * df


def sine_fit(x, rate, lsb, full_scale, vpu, f0, clipped):
    """IEEE 1057 four-parameter fit by repeated linear least squares (lstsq)."""
    out = {}
    n = len(x)
    t = np.arange(n) - (n - 1) / 2.0
    w = 2 * np.pi * f0 / rate
    basis = np.column_stack([np.cos(w * t), np.sin(w * t), np.ones(n)])
    a, b, c = np.linalg.lstsq(basis, x, rcond=None)[0]
    design = None
    step = np.inf
    iterations = 0
    for iterations in range(1, FIT_ITERATIONS + 1):
        cw, sw = np.cos(w * t), np.sin(w * t)
        design = np.column_stack([cw, sw, np.ones(n), t * (b * cw - a * sw)])
        a, b, c, dw = np.linalg.lstsq(design, x, rcond=None)[0]
        w += dw
        if not 0 < w < np.pi:
            raise Missing("fit_diverged")
        step = abs(dw) * n / 2
        if step < SETTLED:
            break
    if step >= SETTLED and step >= ACCEPTABLE:
        raise Missing("fit_diverged")
    residual = x - (a * np.cos(w * t) + b * np.sin(w * t) + c)
    squares = np.sum(residual ** 2)
    to_hz = rate / (2 * np.pi)
    out["fit_freq_hz"] = w * to_hz
    out["fit_freq_u_hz"] = np.sqrt(squares / (n - 4) * np.linalg.inv(design.T @ design)[3, 3]) * to_hz
    phase = np.angle(np.exp(1j * (-w * (n - 1) / 2.0 - np.arctan2(b, a))))
    out["fit_phase"] = phase
    keys = ["fit_amp", "fit_amp_v", "fit_offset", "fit_offset_v", "fit_rms", "fit_rms_v",
            "fit_sinad", "fit_enob"]
    if clipped:
        out["fit_status"] = "clipped"
        for k in keys:
            out[k] = Missing("clipped")
        return out
    amp = np.hypot(a, b)
    rms = np.sqrt(squares / n)
    out["fit_status"] = "ok"
    out["fit_amp"], out["fit_amp_v"] = amp, amp * vpu
    out["fit_offset"], out["fit_offset_v"] = c, c * vpu
    out["fit_rms"], out["fit_rms_v"] = rms, rms * vpu
    if not rms ** 2 >= RESOLVED_SHARE * amp ** 2 / 2:
        out["fit_sinad"] = out["fit_enob"] = Missing("below_resolution")
        return out
    out["fit_sinad"] = 20 * np.log10(amp / np.sqrt(2) / rms)
    out["fit_enob"] = np.log2(2 * full_scale / (rms * np.sqrt(12)))
    return out


def largest_phase_gap(n, cycles):
    turns = np.arange(n) * cycles
    cells = np.unique(np.clip(((turns - np.floor(turns)) * n).astype(int), 0, n - 1))
    gaps = np.diff(np.concatenate([cells, [cells[0] + n]])) - 1
    return (gaps.max() + 1.0) / n


def code_density(x, lsb, cycles):
    out = {}
    v = x / lsb
    codes = np.clip(np.sign(v) * np.floor(np.abs(v) + 0.5), CODE_MIN, CODE_MAX).astype(int)
    hits = np.bincount(codes - CODE_MIN, minlength=CODE_MAX - CODE_MIN + 1)
    present = np.nonzero(hits)[0]
    low, high = present[0], present[-1]
    measured = high - low - 1
    n = len(x)
    if measured < MIN_CODES:
        raise Missing("few_codes")
    if n < MIN_HITS_PER_CODE * (high - low + 1):
        raise Missing("too_short")
    t = -np.cos(np.pi * np.cumsum(hits[low:high]) / n)
    width = (t[-1] - t[0]) / measured
    dnl = np.diff(t) / width - 1
    inl = (t[1:] - t[0]) / width - np.arange(1, measured + 1)
    first = low + 1 + CODE_MIN
    out["cd_status"] = "ok"
    out["cd_first"] = first
    out["cd_last"] = high - 1 + CODE_MIN
    out["dnl"] = dnl
    out["inl"] = inl
    out["missing"] = [int(first + j) for j in np.nonzero(hits[low + 1:high] == 0)[0]]
    for name, values, pick in (("dnl_max", dnl, np.argmax), ("dnl_min", dnl, np.argmin),
                               ("inl_max", inl, np.argmax), ("inl_min", inl, np.argmin)):
        at = int(pick(values))
        out[name] = values[at]
        out[name + "_code"] = first + at
    warning = "ok"
    if cycles > 0:
        gap = largest_phase_gap(n, cycles)
        spacing = 2 * np.pi * (high - low + 1) / 2.0 * gap
        if gap > 4.0 / n and spacing > PHASE_GAP_FAIL:
            raise Missing("few_phases")
        if gap > 4.0 / n and spacing > PHASE_GAP_WARN:
            warning = "few_phases"
    out["cd_warning"] = warning
    return out


def measure_array(x, rate, range_volts, unit):
    """Every figure of one record, as (key -> value) with Missing for those it has not."""
    lsb, full_scale, vpu = scale_of({"range": range_volts, "unit": unit})
    out, f0 = spectral(x, rate, lsb, full_scale, vpu)
    if f0 is None:
        out["fit_status"] = out["cd_status"] = out["status"]
        return out
    _, clipped = facts(x, lsb)
    try:
        out.update(sine_fit(x, rate, lsb, full_scale, vpu, f0, clipped))
    except Missing as m:
        out["fit_status"] = m.reason
    cycles = (out["fit_freq_hz"] if "fit_freq_hz" in out else f0) / rate
    try:
        out.update(code_density(x, lsb, cycles))
    except Missing as m:
        out["cd_status"] = m.reason
    return out


def measure(rec):
    x = np.fromfile(rec["file"], dtype="<f8")
    return measure_array(x, rec["rate"], rec["range"], rec["unit"])


def text(value):
    if isinstance(value, Missing):
        return "!" + value.reason
    if isinstance(value, str):
        return value
    if isinstance(value, (list, np.ndarray)):
        return ",".join(repr(float(v)) for v in value) if len(value) else "-"
    return repr(float(value))


def main():
    with open(sys.argv[1]) as f:
        records = json.load(f)
    for rec in records:
        for key, value in measure(rec).items():
            print(rec["name"], key, text(value))


if __name__ == "__main__":
    main()
