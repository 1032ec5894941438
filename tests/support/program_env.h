// Sets the program up in a test the way start-up does: callbacks registered, buffers
// allocated once, the toolkit answering popups, and the main panel loaded from the real
// panel file.
#pragma once

#include <string>

namespace testsupport {

// Once per process: test mode, callbacks, buffers.
void PrepareProgram();

// Loads a fresh main panel from ui/test.uir into ManualPanelHandle (negative on failure).
int LoadMainPanel();

// The panel file of the program.
std::string PanelFilePath();

// What a control holds or shows, read through the toolkit (-1 or empty when it fails).
int IntOf(int panel, int control);
double DoubleOf(int panel, int control);
int AttributeOf(int panel, int control, int attribute);
std::string TextOf(int panel, int control);

// Puts a block into Data and its description: `points` frames of the channels set in
// `channelOn`, sample i of column k taken from value(i, k).
template <typename F>
void PutBlock(const int (&channelOn)[8], const int (&gains)[8], int points, F value);

}  // namespace testsupport

#include "state/shared_state.h"

template <typename F>
void testsupport::PutBlock(const int (&channelOn)[8], const int (&gains)[8], int points, F value) {
    int n = 0;
    for (int i = 0; i < 8; ++i) {
        DrawChanOn[i] = channelOn[i];
        DrawGain[i] = gains[i];
        if (channelOn[i] != 0) ++n;
    }
    for (int i = 0; i < points; ++i)
        for (int k = 0; k < n; ++k) Data[i * n + k] = static_cast<std::int16_t>(value(i, k));
    DataOn = 1;
    DataNch = n;
    DataNPoints = points;
    DataRate = 1000;
}
