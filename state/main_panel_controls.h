// Resource numbers of the panels in ui/test.uir and the numbers of their controls.
#pragma once

constexpr int MAIN_PANEL = 2;
constexpr int SYNC_PANEL = 3;
// Beside the original two: the measurements of the selected channel.
constexpr int MEASURE_PANEL = 4;

constexpr int MAIN_SAMPLE_CHANNEL = 3;
constexpr int MAIN_SAMPLE_GAIN = 4;
constexpr int MAIN_SAMPLE_LOOP = 5;
constexpr int MAIN_SAMPLE_VALUE = 6;
constexpr int MAIN_TTL_OUT_0 = 8;
constexpr int MAIN_TTL_OUT_1 = 9;
constexpr int MAIN_TTL_OUT_2 = 10;
constexpr int MAIN_TTL_OUT_3 = 11;
constexpr int MAIN_TTL_OUT_4 = 12;
constexpr int MAIN_MESSAGE = 13;
constexpr int MAIN_TTL_OUT_5 = 14;
constexpr int MAIN_TTL_OUT_6 = 16;
constexpr int MAIN_TTL_OUT_7 = 17;
constexpr int MAIN_GRAPH_TYPE = 21;
constexpr int MAIN_FRAME_DELAY = 22;
constexpr int MAIN_RATE_KHZ = 23;
constexpr int MAIN_POINTS = 24;
constexpr int MAIN_STREAM_LOOP = 25;
constexpr int MAIN_DAC_VALUE = 26;
constexpr int MAIN_CHANNEL_ON_0 = 31;
constexpr int MAIN_CHANNEL_ON_1 = 32;
constexpr int MAIN_CHANNEL_ON_2 = 33;
constexpr int MAIN_CHANNEL_ON_3 = 34;
constexpr int MAIN_CHANNEL_ON_4 = 35;
constexpr int MAIN_CHANNEL_ON_5 = 36;
constexpr int MAIN_CHANNEL_ON_6 = 37;
constexpr int MAIN_CHANNEL_ON_7 = 38;
constexpr int MAIN_CHANNEL_GAIN_0 = 39;
constexpr int MAIN_CHANNEL_GAIN_1 = 40;
constexpr int MAIN_CHANNEL_GAIN_2 = 41;
constexpr int MAIN_CHANNEL_GAIN_3 = 42;
constexpr int MAIN_CHANNEL_GAIN_4 = 43;
constexpr int MAIN_CHANNEL_GAIN_5 = 45;
constexpr int MAIN_CHANNEL_GAIN_6 = 47;
constexpr int MAIN_CHANNEL_GAIN_7 = 49;
constexpr int MAIN_TTL_IN_7 = 50;
constexpr int MAIN_ADC_FORMAT = 51;
constexpr int MAIN_TTL_IN_6 = 52;
constexpr int MAIN_AUTOSCALE_Y = 53;
constexpr int MAIN_Y_MIN = 54;
constexpr int MAIN_Y_MAX = 55;
constexpr int MAIN_TTL_IN_5 = 56;
constexpr int MAIN_ALL_CHAN_DRAW = 57;
constexpr int MAIN_AUTOSCALE_X = 58;
constexpr int MAIN_X_MIN = 59;
constexpr int MAIN_X_MAX = 60;
constexpr int MAIN_BACKGROUND_COLOR = 61;
constexpr int MAIN_PLOT_COLOR = 62;
constexpr int MAIN_GRID_COLOR = 63;
constexpr int MAIN_TTL_IN_4 = 64;
constexpr int MAIN_TTL_IN_3 = 65;
constexpr int MAIN_TTL_IN_2 = 66;
constexpr int MAIN_TTL_IN_1 = 67;
constexpr int MAIN_TTL_IN_0 = 68;
constexpr int MAIN_GRAPH = 69;
constexpr int MAIN_STATUS_LED = 87;
constexpr int MAIN_ERROR_LED = 88;
constexpr int MAIN_SPECTRUM_AUX_1 = 91;
constexpr int MAIN_STD_DEV = 92;
constexpr int MAIN_MEAN = 93;
constexpr int MAIN_DC_ESTIMATE = 94;
constexpr int MAIN_AC_ESTIMATE = 95;
constexpr int MAIN_SNR = 96;
constexpr int MAIN_SPECTRUM_AUX_2 = 97;
constexpr int MAIN_CHAN_DRAW_7 = 98;
constexpr int MAIN_CHAN_DRAW_6 = 99;
constexpr int MAIN_CHAN_DRAW_5 = 100;
constexpr int MAIN_CHAN_DRAW_4 = 101;
constexpr int MAIN_CHAN_DRAW_3 = 102;
constexpr int MAIN_CHAN_DRAW_2 = 103;
constexpr int MAIN_CHAN_DRAW_1 = 104;
constexpr int MAIN_CHAN_DRAW_0 = 105;
constexpr int MAIN_GLITCH_COUNT = 106;
constexpr int MAIN_RATE_TEXT = 107;
// Not one of the numbered controls of the original panel: the status line beside the
// lights (what a running action waits for, why the last one failed).
constexpr int MAIN_STATUS_TEXT = 127;
// The quit button: a quit asked for while an action waited is this button's commit,
// made again once the action is over.
constexpr int MAIN_QUIT = 125;
// Around the graph: its time axis, taking a zoom as the axis settings, the exports, help.
constexpr int MAIN_TIME_AXIS = 140;
constexpr int MAIN_ZOOM_TO_AXES = 141;
constexpr int MAIN_EXPORT_GRAPH = 142;
constexpr int MAIN_EXPORT_CSV = 143;
constexpr int MAIN_EXPORT_WAV = 144;
constexpr int MAIN_HELP = 145;
// Opens the measurements panel.
constexpr int MAIN_MEASURE = 150;

constexpr int SYNC_AD_CHANNEL = 3;
constexpr int SYNC_MODE = 4;
constexpr int SYNC_AD_GAIN = 5;
constexpr int SYNC_TTL_MASK = 6;
constexpr int SYNC_AD_SUBMODE_2 = 7;
constexpr int SYNC_AD_SUBMODE_1 = 8;
constexpr int SYNC_AD_MODE = 9;
constexpr int SYNC_TTL_MODE = 10;
constexpr int SYNC_AD_POROG = 14;

constexpr int MEAS_CLOSE = 1;
constexpr int MEAS_HEADER = 2;
constexpr int MEAS_TABLE = 3;
constexpr int MEAS_CODE_ERRORS = 4;  // the histogram view shows DNL and INL per code

// Indicator colours.
constexpr int kColorGreen = 0x00FF00;
constexpr int kColorRed = 0xFF0000;
