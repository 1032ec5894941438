// How much one data block can hold: the sizes of the program's buffers, which every
// reader of a block (a file, a pass) must keep to. Depends on nothing.
#pragma once

constexpr int kDataCapacity = 1000000;       // codes of one block, all channels
constexpr int kDataDoubleCapacity = 200000;  // points of one channel
constexpr int kSpectrumCapacity = 100000;    // samples of one spectrum
