// The 32 persisted variables as one value, so tests can set, capture and compare them
// all and build the file they should produce.
#pragma once

#include <string>

struct SettingsValues {
    int ChannelAd, ChannelLoop, ChannelGain, AdcFormat, GraphType, SoftLoop, Rate, NPoints,
        SoftChannel;
    int GraphColor[3], GridColor[3], FonColor[3];
    double MinY[3], MaxY[3], MinX[3], MaxX[3];
    int AutoScaleY[3], AutoScaleX[3];
    int ChannelOn[8], ChannelArrayGain[8];
    int SynchroMode, SynchroTtlMask, SynchroTtlMode, SynchroAdChannel, SynchroAdGain, SynchroAdMode,
        SynchroAdSubMode1, SynchroAdSubMode2;
    double SynchroAdPorog, RatekHz, InterKadrDelay;
    int AllChanDraw;

    bool operator==(const SettingsValues &) const = default;
};

// The program's start values.
SettingsValues StartSettings();
// Valid values, every one different from its start value.
SettingsValues ReferenceSettings();

SettingsValues CaptureSettings();
void ApplySettings(const SettingsValues &v);
// The 316 bytes of the documented layout.
std::string PackSettings(const SettingsValues &v);
