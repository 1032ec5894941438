// Arbitrary bytes as the panel file: a load either builds the whole panel or refuses
// the file with one of the toolkit's errors; it never crashes, and what it builds can
// be used and discarded. The program's callbacks are registered, so that a file close
// to the real one gets past the callback check to its controls.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include <QCoreApplication>
#include <QEvent>
#include <QtGlobal>

#include "platform/ui/ui.h"
#include "platform/ui/ui_testing.h"

namespace {

std::string gDir;
std::string gPath;

void RemoveScratch() {
    std::remove(gPath.c_str());
    std::remove(gDir.c_str());
}

int Ignore(int, int, int, void *, int, int) {
    return 0;
}

// Every refused file says why on standard error; thousands of them would only slow
// the run down.
void Quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// Every callback name the real panel file binds.
void RegisterProgramCallbacks() {
    std::ifstream in(QARN_PANEL_FILE);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    static const std::regex binding(R"(name="callback"[^>]*>\s*<string>([A-Za-z_0-9]+)</string>)");
    for (std::sregex_iterator it(text.begin(), text.end(), binding), end; it != end; ++it)
        RegisterCallback((*it)[1].str().c_str(), Ignore);
}

bool IsLoadError(int rc) {
    return rc == UIE_FILE_NOT_FOUND || rc == UIE_BAD_PANEL_FILE || rc == UIE_UNKNOWN_CALLBACK ||
           rc == UIE_NO_SUCH_RESOURCE;
}

void LoadAndDiscard(int resource) {
    const int panel = LoadPanel(0, gPath.c_str(), resource);
    if (panel < 0) {
        if (!IsLoadError(panel)) std::abort();
        return;
    }
    if (panel == 0) std::abort();
    DisplayPanel(panel);
    ProcessSystemEvents();
    if (DiscardPanel(panel) != UIE_NO_ERROR) std::abort();
    // A discarded window goes when an event loop next runs; no loop runs here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qInstallMessageHandler(Quiet);
    qarn::ui::testing::EnableTesting(true);
    RegisterProgramCallbacks();
    char dir[] = "/tmp/qarn_panel_fuzz-XXXXXX";
    if (mkdtemp(dir) == nullptr) std::abort();
    gDir = dir;
    gPath = gDir + "/test.uir";
    std::atexit(RemoveScratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // The replay has no initialiser of its own.
    if (gPath.empty()) LLVMFuzzerInitialize(nullptr, nullptr);
    {
        std::ofstream out(gPath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    }
    LoadAndDiscard(2);
    LoadAndDiscard(3);
    return 0;
}
