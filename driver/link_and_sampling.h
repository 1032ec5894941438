// The link test and the sampling test: main-panel buttons that drive the module with the
// direct commands, past the wrapper.
#pragma once

#include <cstdint>

// 0 link good, 1 the reply was right but its request failed, 2 the reply was wrong.
int TestLink();
// Loads the enabled channels, resets the pipe and starts sampling. Points and Buffer are
// not used.
int QarnSoftTestStart(const int *On, const int *Gains, int Rate, int Points, std::int16_t *Buffer);
// Stops sampling and gives the module a further pause. No argument is used.
int QarnSoftTestStop(const int *On, const int *Gains, int Rate, int Points, std::int16_t *Buffer);

int TEST_LINK_F(int panel, int control, int event, void *callbackData, int eventData1,
                int eventData2);
// These two act on every event they receive, not only on the commit.
int TEST_RUN_F(int panel, int control, int event, void *callbackData, int eventData1,
               int eventData2);
int TEST_STOP_F(int panel, int control, int event, void *callbackData, int eventData1,
                int eventData2);
