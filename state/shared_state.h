// The program's whole state: process-wide variables under their own names, read and
// written directly by every subsystem. Flags that the read thread shares with the
// user-interface thread are atomics; nothing else is guarded.
#pragma once

#include <atomic>
#include <cstdint>

#include "formats/capacities.h"
#include "platform/kernel/kernel.h"
#include "wrapper/qarn_wrapper.h"

// Module connection.
extern QarnModuleInterface *pModule;  // null when released
extern HANDLE ModuleHandle;           // INVALID_HANDLE_VALUE: invalid
extern char ModuleName[32];
extern int QarnInitOk;                // 1 only while a module is open and identified

// Direct driver channel.
extern HANDLE hDevice;      // 0 until the first reconnect
extern int LastErrorNumber;
extern const int TimeOut;   // ms per driver request

// Acquisition settings.
extern int ChannelOn[8];
extern int ChannelArrayGain[8];
extern int NPoints;
extern double RatekHz;
extern double InterKadrDelay;
extern int Rate;
extern int SoftLoop;
extern int ChannelAd;
extern int ChannelGain;
extern int ChannelLoop;
extern int AdcFormat;
extern const double GainArray[4];
extern const std::uint32_t DataStep;

// Synchronisation settings.
extern int SynchroMode;
extern int SynchroTtlMask;
extern int SynchroTtlMode;
extern int SynchroAdChannel;
extern int SynchroAdGain;
extern int SynchroAdMode;
extern int SynchroAdSubMode1;
extern int SynchroAdSubMode2;
extern double SynchroAdPorog;

// Run state.
extern int RunMode;
extern int RunType;
extern std::uint32_t LoopsN;
extern double RealRate;
extern std::uint16_t NDataBlock;
extern std::int16_t *GlobalPtr;
extern HANDLE hReadThread;
extern std::uint32_t ReadTid;
extern std::atomic<int> IsReadThreadComplete;
extern std::atomic<std::uint16_t> ReadThreadErrorNumber;
extern std::atomic<int> StopCommandFlag;
// RatekHz as the running pass took it: the read thread times its requests by this, so
// that a rate entered meanwhile changes nothing under it.
extern double RunRatekHz;
// While an action waits with the window answering (a pass, a single sample, the debug
// run, a direct request; user-interface thread only): ticks start nothing, redraws
// wait for its end, file actions and further waiting actions are refused, and quitting
// asks it to stop and waits for its end.
extern int AcquisitionBusy;
extern int RedrawPending;
extern int QuitPending;

// The current data block.
extern int DataOn;
extern int DataNch;
extern int DataNPoints;
extern int DataRate;
extern int DrawChanOn[8];
extern int DrawGain[8];

// Buffers: allocated once at start-up, never freed or resized.
constexpr int kAdcBufferSamples = 16384;
extern std::int16_t *Data;
// A pass reads into this; only a pass that succeeded (or a large one the user stopped)
// copies what it got into Data, so a failed pass leaves the block as it was.
extern std::int16_t *StagingData;
extern double *DataDouble;
extern double *Conv_Spectrum;
extern double *Auto_Spectrum;
extern double *ArrayXRe;
extern double *ArrayXIm;
extern double *Window;
extern double *Conv_Spectrum_Array[8];
extern std::int16_t AdcBuffer[kAdcBufferSamples];
extern char cstr[1024];
extern char drive_name[20];
extern char dir_name[1024];
extern char file_name[256];
extern char cfg_file[1024];
// The panel file every panel is loaded from: "test.uir" in the current directory, or
// the installed program's copy in its data folder.
extern char panel_file[1024];

// Display settings; the arrays of three are indexed by GraphType.
extern int GraphType;
extern int SoftChannel;
extern int AllChanDraw;
extern int GraphColor[3];
extern int GridColor[3];
extern int FonColor[3];
extern int AutoScaleX[3];
extern int AutoScaleY[3];
extern double MinX[3];
extern double MaxX[3];
extern double MinY[3];
extern double MaxY[3];
extern const int ChannelOnEvent[8];
extern const int ChannelGainEvent[8];
extern const int ChanDrawEvent[8];
extern const int TtlInEvent[8];
extern const int TtlOutEvent[8];

// Analysis results.
extern double Ac;
extern double Dc;
extern double Mx;
extern double Dx;
extern double SNR_parm;
extern int SnrPeakBin;  // bin of the strongest line the SNR estimate found
extern int Gluks;

// Panel handles.
extern int ManualPanelHandle;
extern int GlobalTestPanelHandle;
