/*
 * Defines the shared variables and gives them their start-up values, which hold until settings, a
 * run or a loaded file overwrite them. The settings describe the next run, while the Data and Draw
 * groups describe the block already held, so changing a setting does not alter how that block is
 * read. The sample and spectrum pointers start null and must be allocated before use. The event
 * tables tie a channel or line index to its control number on the main panel.
 */
#include "state/shared_state.h"

#include "devlink/module_facts.h"

QarnModuleInterface *pModule = nullptr;
HANDLE ModuleHandle = nullptr;
// An empty name means no module was found; ModuleFoundText relies on this.
char ModuleName[32] = "";
int QarnInitOk = 0;

HANDLE hDevice = nullptr;
int LastErrorNumber = 0;
// A const at namespace scope is internal by default; extern gives it the linkage other files need.
extern const int TimeOut = 1000;

int ChannelOn[8] = {1, 1, 1, 1, 1, 1, 1, 1};
int ChannelArrayGain[8] = {0, 0, 0, 0, 0, 0, 0, 0};
int NPoints = 1000;
double RatekHz = 120.0;
double InterKadrDelay = 0.0;
int Rate = 1000;
int SoftLoop = 0;
int ChannelAd = 0;
int ChannelGain = 0;
int ChannelLoop = 0;
int AdcFormat = 0;
// Indexed by the gain setting 0..3; ConvertAdValue checks the index before reading.
extern const double GainArray[4] = {qarn::kRangeVolts[0], qarn::kRangeVolts[1],
                                    qarn::kRangeVolts[2], qarn::kRangeVolts[3]};
extern const std::uint32_t DataStep = 8192;

int SynchroMode = 0;
int SynchroTtlMask = 0;
int SynchroTtlMode = 0;
int SynchroAdChannel = 0;
int SynchroAdGain = 0;
int SynchroAdMode = 0;
int SynchroAdSubMode1 = 0;
int SynchroAdSubMode2 = 0;
double SynchroAdPorog = 0.0;

int RunMode = 0;
int RunType = 0;
std::uint32_t LoopsN = 0;
double RealRate = 120.0;
std::uint16_t NDataBlock = 0;
std::int16_t *GlobalPtr = nullptr;
HANDLE hReadThread = nullptr;
std::uint32_t ReadTid = 0;
// These three cross between the read thread and the user-interface thread, hence the atomics.
std::atomic<int> IsReadThreadComplete{0};
std::atomic<std::uint16_t> ReadThreadErrorNumber{0};
std::atomic<int> StopCommandFlag{0};
double RunRatekHz = 120.0;
int AcquisitionBusy = 0;
int RedrawPending = 0;
int QuitPending = 0;

// Zero means there is no block, and saving and exporting then refuse to run.
int DataOn = 0;
int DataNch = 0;
int DataNPoints = 0;
int DataRate = 0;
int DrawChanOn[8] = {0, 0, 0, 0, 0, 0, 0, 0};
int DrawGain[8] = {0, 0, 0, 0, 0, 0, 0, 0};

std::int16_t *Data = nullptr;
std::int16_t *StagingData = nullptr;
double *DataDouble = nullptr;
double *Conv_Spectrum = nullptr;
double *Auto_Spectrum = nullptr;
double *ArrayXRe = nullptr;
double *ArrayXIm = nullptr;
double *Window = nullptr;
double *Conv_Spectrum_Array[8] = {};
std::int16_t AdcBuffer[kAdcBufferSamples] = {};
char cstr[1024] = "";
char drive_name[20] = "";
char dir_name[1024] = "";
char file_name[256] = "";
char cfg_file[1024] = "";
char panel_file[1024] = "test.uir";

int GraphType = 0;
int SoftChannel = 0;
int AllChanDraw = 0;
int GraphColor[3] = {0xFFFF00, 0xFFFF00, 0xFFFF00};
int GridColor[3] = {0xC0C0C0, 0xC0C0C0, 0xC0C0C0};
int FonColor[3] = {0x000000, 0x000000, 0x000000};
int AutoScaleX[3] = {1, 1, 1};
int AutoScaleY[3] = {1, 1, 1};
double MinX[3] = {0.0, 0.0, 0.0};
double MaxX[3] = {1000.0, 1000.0, 1000.0};
// The first graph type starts with the signed code span that ConvertAdValue divides by, 2048
// either way.
double MinY[3] = {-2048.0, -100.0, -100.0};
double MaxY[3] = {2048.0, 0.0, 0.0};
extern const int ChannelOnEvent[8] = {31, 32, 33, 34, 35, 36, 37, 38};
// The numbers must match MAIN_CHANNEL_GAIN_0..7, which are not contiguous: channel 5 is 45 and
// channel 6 is 47, so they cannot be computed from the index.
extern const int ChannelGainEvent[8] = {39, 40, 41, 42, 43, 45, 47, 49};
// These controls are numbered in reverse, so channel 0 is 105 and channel 7 is 98.
extern const int ChanDrawEvent[8] = {105, 104, 103, 102, 101, 100, 99, 98};
extern const int TtlInEvent[8] = {68, 67, 66, 65, 64, 56, 52, 50};
extern const int TtlOutEvent[8] = {8, 9, 10, 11, 12, 14, 16, 17};

double Ac = 0.0;
double Dc = 0.0;
double Mx = 0.0;
double Dx = 0.0;
double SNR_parm = 0.0;
int SnrPeakBin = 0;
int Gluks = 0;

int ManualPanelHandle = 0;
int GlobalTestPanelHandle = 0;
