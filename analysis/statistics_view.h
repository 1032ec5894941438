// The statistics indicators and the histogram view of the displayed channel.
#pragma once

// CalcAcDc, then shows the four figures on the main panel.
int ShowAcDc(const double *x, int n);

// Ten-interval histogram of the record on the given graph. A record spanning less than
// ten units is drawn in a fixed ten-unit window around its centre.
int DrawHyst(int panel, int control, const double *x, int n);
