// The layout of "qarntest.cfg": 32 fields one after another, each little-endian, arrays
// element 0 first, nothing in between and no header. The record holds them under the
// names of the settings they keep; the program binds it to its own state.
#pragma once

#include <cstddef>

constexpr std::size_t kSettingsFileBytes = 316;
constexpr int kSettingsFieldCount = 32;

// The 32 fields in file order.
struct SettingsRecord {
    int ChannelAd = 0;
    int ChannelLoop = 0;
    int ChannelGain = 0;
    int AdcFormat = 0;
    int GraphType = 0;
    int SoftLoop = 0;
    int Rate = 0;
    int NPoints = 0;
    int SoftChannel = 0;
    int GraphColor[3] = {};
    int GridColor[3] = {};
    int FonColor[3] = {};
    double MinY[3] = {};
    double MaxY[3] = {};
    double MinX[3] = {};
    double MaxX[3] = {};
    int AutoScaleY[3] = {};
    int AutoScaleX[3] = {};
    int ChannelOn[8] = {};
    int ChannelArrayGain[8] = {};
    int SynchroMode = 0;
    int SynchroTtlMask = 0;
    int SynchroTtlMode = 0;
    int SynchroAdChannel = 0;
    int SynchroAdGain = 0;
    int SynchroAdMode = 0;
    int SynchroAdSubMode1 = 0;
    int SynchroAdSubMode2 = 0;
    double SynchroAdPorog = 0.0;
    double RatekHz = 0.0;
    double InterKadrDelay = 0.0;
    int AllChanDraw = 0;
};

// The whole file image of the record.
void EncodeSettings(const SettingsRecord &record, unsigned char out[kSettingsFileBytes]);

// Takes into the record every element that the first `size` bytes hold whole and that
// passes its check (a value later used as an index or a size stays within its range);
// every other element keeps its value. Bytes after the layout are ignored.
void ParseSettings(const unsigned char *bytes, std::size_t size, SettingsRecord &record);
