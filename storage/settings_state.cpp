/*
 * Copies the persisted settings between the shared variables and a SettingsRecord. EachSetting
 * pairs every record field with its variable, and the lambda passed in decides which side is
 * written. Values are copied as they are, so range checks have to happen before TakeSettings.
 */
#include "storage/settings_state.h"

#include <algorithm>
#include <iterator>

#include "state/shared_state.h"

namespace {

// Every persisted setting beside its field of the record, once: both directions walk
// this one list.
template <typename Record, typename Copy>
void EachSetting(Record &r, Copy copy) {
    // A new setting needs a line here; without one it is neither saved nor restored.
    copy(r.ChannelAd, ChannelAd);
    copy(r.ChannelLoop, ChannelLoop);
    copy(r.ChannelGain, ChannelGain);
    copy(r.AdcFormat, AdcFormat);
    copy(r.GraphType, GraphType);
    copy(r.SoftLoop, SoftLoop);
    copy(r.Rate, Rate);
    copy(r.NPoints, NPoints);
    copy(r.SoftChannel, SoftChannel);
    copy(r.GraphColor, GraphColor);
    copy(r.GridColor, GridColor);
    copy(r.FonColor, FonColor);
    copy(r.MinY, MinY);
    copy(r.MaxY, MaxY);
    copy(r.MinX, MinX);
    copy(r.MaxX, MaxX);
    copy(r.AutoScaleY, AutoScaleY);
    copy(r.AutoScaleX, AutoScaleX);
    copy(r.ChannelOn, ChannelOn);
    copy(r.ChannelArrayGain, ChannelArrayGain);
    copy(r.SynchroMode, SynchroMode);
    copy(r.SynchroTtlMask, SynchroTtlMask);
    copy(r.SynchroTtlMode, SynchroTtlMode);
    copy(r.SynchroAdChannel, SynchroAdChannel);
    copy(r.SynchroAdGain, SynchroAdGain);
    copy(r.SynchroAdMode, SynchroAdMode);
    copy(r.SynchroAdSubMode1, SynchroAdSubMode1);
    copy(r.SynchroAdSubMode2, SynchroAdSubMode2);
    copy(r.SynchroAdPorog, SynchroAdPorog);
    copy(r.RatekHz, RatekHz);
    copy(r.InterKadrDelay, InterKadrDelay);
    copy(r.AllChanDraw, AllChanDraw);
}

template <typename T>
void Assign(T &to, const T &from) {
    to = from;
}
// Arrays cannot be assigned with =, so this more specialised overload copies them by element. N is
// shared by both sides, so arrays of different lengths do not compile.
template <typename T, std::size_t N>
void Assign(T (&to)[N], const T (&from)[N]) {
    std::copy(std::begin(from), std::end(from), std::begin(to));
}

}  // namespace

SettingsRecord CurrentSettings() {
    SettingsRecord record;
    EachSetting(record, [](auto &field, const auto &setting) { Assign(field, setting); });
    return record;
}

void TakeSettings(const SettingsRecord &record) {
    // The const record makes Record deduce as const, so this direction cannot write to it.
    EachSetting(record, [](const auto &field, auto &setting) { Assign(setting, field); });
}
