// One ADC sample of one channel, shown in codes or volts.
#pragma once

int RunAdchan();
