// Period of a periodic record from its zero crossings, and the clock divider frequency.
#pragma once

// Mean distance in samples between successive zero crossings (rising and falling, so
// half the period of a symmetric signal) through meanInterval; secondResult gets 0.0.
// Returns the number of intervals; with fewer than two crossings both results are 0.0.
int calc_one_turn(const int *data, int n, double *meanInterval, double *secondResult);

// Zero of the cubic through (0, y0) .. (3, y3) between 1 and 2, by halving the bracket
// until the cubic is within 0.001 of zero, or after 60 halvings. Needs y1 and y2 of
// opposite signs to mean anything.
double zero_search(const double y[4]);

// 24 MHz divided by b, then by a; 0.0 when either divider is 0.
double CalculateFreq(int a, int b);
