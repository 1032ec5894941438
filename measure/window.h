// The window of every spectral measurement: the minimum 7-term Blackman-Harris window in
// its periodic form, w[i] = sum over m of (-1)^m a[m] cos(2 pi m i / n). Its side lobes
// lie about 180 dB down, so a tone between two bins leaks nothing measurable beyond its
// main lobe, even under the quantisation noise of a 12-bit converter over a million bins.
#pragma once

namespace qarn::measure {

constexpr int kWindowTerms = 7;
extern const double kWindowCoefficients[kWindowTerms];

// The main lobe reaches its first nulls 7 bins either side of the line. The bins within
// this distance of a line's nearest bin are counted as that line, whatever its offset
// between bins: what lies beyond is side lobe, below -150 dBc.
constexpr int kLobeHalfWidth = 7;

void FillMeasureWindow(double *w, int n);

// The window of length n (n >= 1), made once for the last length this thread asked for:
// a redraw measures the same length again and again. Valid until this thread asks for
// another length.
const double *MeasureWindow(int n);

}  // namespace qarn::measure
