// The four statistics of the displayed channel.
#pragma once

// Sets Ac and Dc (the AC and DC estimate) and Mx and Dx (mean and standard deviation)
// from the record.
void CalcAcDc(const double *x, int n);
