/*
 * Connects callback names to the functions that handle them: a constant table pairs the two, and
 * one loop passes each pair to RegisterCallback. QarnTestMain runs that loop as its first step,
 * before LoadManualPanel loads the panel. The handlers themselves come from the included headers,
 * so only the pairing is decided here.
 */
#include "app/callback_table.h"

#include "acquisition/debug_run.h"
#include "acquisition/run_control.h"
#include "app/help_about.h"
#include "app/life_cycle.h"
#include "display/display_callbacks.h"
#include "display/graph_tools.h"
#include "display/measure_panel.h"
#include "display/time_axis.h"
#include "driver/driver_channel.h"
#include "driver/link_and_sampling.h"
#include "panels/digital_dac.h"
#include "panels/synchro.h"
#include "platform/ui/ui.h"
#include "storage/data_file.h"
#include "storage/export_files.h"
#include "storage/settings_file.h"

namespace {

struct NamedCallback {
    const char *name;
    CtrlCallbackPtr function;
};

// The compiler checks the function in a row but not its string, so renaming a handler must leave
// the string as the panel file has it. A new handler needs a row here and the parameter list of
// CtrlCallbackPtr, as HELP_F has.
constexpr NamedCallback kCallbacks[] = {
    {"Done", Done},
    {"MANUAL_F", MANUAL_F},
    {"CHAN_F", CHAN_F},
    {"RATE_F", RATE_F},
    {"GRAPH_F", GRAPH_F},
    {"GRAPH_REDRAW_F", GRAPH_REDRAW_F},
    {"GRAPH1_REDRAW_F", GRAPH1_REDRAW_F},
    {"CHANDRAW_F", CHANDRAW_F},
    {"ALL_CHAN_F", ALL_CHAN_F},
    {"TIMER_F", TIMER_F},
    {"SOFT_F", SOFT_F},
    {"ADCHAN_F", ADCHAN_F},
    {"SOFTDEBUG_F", SOFTDEBUG_F},
    {"STOP_S_F", STOP_S_F},
    {"SAVE_F", SAVE_F},
    {"SAVE_FILE_F", SAVE_FILE_F},
    {"LOAD_FILE_F", LOAD_FILE_F},
    {"GET_TTL_F", GET_TTL_F},
    {"PUT_TTL_F", PUT_TTL_F},
    {"DAC_F", DAC_F},
    {"SYNCHRO_F", SYNCHRO_F},
    {"UPDATE_S_F", UPDATE_S_F},
    {"DONE_S_F", DONE_S_F},
    {"RECONECT_F", RECONECT_F},
    {"TEST_LINK_F", TEST_LINK_F},
    {"TEST_RUN_F", TEST_RUN_F},
    {"TEST_STOP_F", TEST_STOP_F},
    {"TIME_AXIS_F", TIME_AXIS_F},
    {"ZOOM_TO_AXES_F", ZOOM_TO_AXES_F},
    {"EXPORT_GRAPH_F", EXPORT_GRAPH_F},
    {"EXPORT_CSV_F", EXPORT_CSV_F},
    {"EXPORT_WAV_F", EXPORT_WAV_F},
    {"HELP_F", HELP_F},
    {"MEASURE_F", MEASURE_F},
    {"MEASURE_CLOSE_F", MEASURE_CLOSE_F},
    {"MEASURE_CODES_F", MEASURE_CODES_F},
};

}  // namespace

void RegisterProgramCallbacks() {
    for (const NamedCallback &callback : kCallbacks) RegisterCallback(callback.name, callback.function);
}
