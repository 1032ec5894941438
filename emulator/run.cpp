/*
 * Carries the process from its arguments to an exit code. It sets up the trace, the stop signals
 * and the device object in that order, runs the server until it returns, then removes the object
 * and closes the signal descriptor. Failures after the parsing leave through Fail.
 */
#include "emulator/run.h"

#include <csignal>
#include <cstdio>
#include <memory>

#include <sys/signalfd.h>
#include <unistd.h>

#include "devlink/device_dir.h"
#include "devlink/device_link.h"
#include "emulator/clock.h"
#include "emulator/device.h"
#include "emulator/device_object.h"
#include "emulator/options.h"
#include "emulator/server.h"

namespace qarn::emu {
namespace {

int Fail(const std::string &why) {
    std::fprintf(stderr, "qarn_emulator: %s\n", why.c_str());
    return 1;
}

// The stop signals arrive in the poll loop instead of interrupting it.
int StopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    // A signalfd delivers only blocked signals; unblocked, they would end the process before the
    // device object is removed.
    if (sigprocmask(SIG_BLOCK, &set, nullptr) != 0) return -1;
    std::signal(SIGPIPE, SIG_IGN);
    return signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
}

}  // namespace

int RunEmulator(const std::vector<std::string> &args) {
    Options options;
    std::string why;
    switch (ParseOptions(args, options, &why)) {
        case ParseResult::Help:
            std::fputs(UsageText().c_str(), stdout);
            return 0;
        case ParseResult::Error:
            std::fprintf(stderr, "qarn_emulator: %s\n%s", why.c_str(), UsageText().c_str());
            return 2;
        case ParseResult::Run:
            break;
    }
    const std::string dir = options.dir.empty() ? qarn::devlink::DeviceDirectory() : options.dir;
    Trace trace;
    if (!options.tracePath.empty() && !trace.Open(options.tracePath, &why)) return Fail(why);
    // Done before the device object exists, so a stop signal that comes during the set-up waits in
    // the descriptor until Run sees it.
    const int signals = StopSignals();
    if (signals < 0) return Fail("cannot take the stop signals");
    DeviceObject object;
    if (!CreateDeviceObject(dir, options.slot, object, &why)) {
        close(signals);
        return Fail(why);
    }
    Faults faults(options.faults);
    Device device(options, trace, MonotonicNs());
    auto server = std::make_unique<Server>(device, faults);
    // Returns true on a stop signal and false when polling fails; the clean-up below serves both.
    const bool served = server->Run(object.fd, signals, &why);
    RemoveDeviceObject(object);
    close(signals);
    return served ? 0 : Fail(why);
}

}  // namespace qarn::emu
