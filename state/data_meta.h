// How the current data block was taken: the rates, delay, module, start condition, time
// and program that its data file's metadata keeps. Published with the block, by a pass
// or by loading a file; for a file without metadata nothing of it is known.
#pragma once

#include "devlink/adc_pars.h"
#include "formats/data_meta.h"

extern DataFileMeta DataMeta;

// "qarn_test 0.1": what writes the metadata of the blocks this program takes.
const char *ProgramVersionText();

// A pass's block, from the parameter block read back before it ran and the module's name.
void NoteAcquiredBlock(const ADC_PARS_QARN &readBack);

// The rate each channel of the current block was sampled at, in hertz: the block's own
// when known, else the module's present rate (RealRate), which is all a file without
// metadata leaves to go by.
double DataRateHz();
bool DataRateKnown();
