/*
 * Holds the panel records in one map by handle, which owns them, and answers lookups with plain
 * pointers into it. Entry points go through Resolve, which checks the thread, then the panel, then
 * the control, and stops at the first error. Removing a panel takes its descendants first, then
 * stops its timers, hides its window and erases the record.
 */
#include "platform/ui/panel_table.h"

#include <QTimer>

#include "platform/ui/application.h"
#include "platform/ui/graph_state.h"

namespace qarn::ui {
namespace {

std::map<int, std::unique_ptr<Panel>> gPanels;
int gLastHandle = 0;

}  // namespace

int NewPanelHandle() {
    // The first handle is 1, which leaves 0 free to mean "no parent".
    return ++gLastHandle;
}

void AddPanel(std::unique_ptr<Panel> panel) {
    const int handle = panel->handle;
    gPanels[handle] = std::move(panel);
}

void RemovePanel(int handle) {
    auto it = gPanels.find(handle);
    if (it == gPanels.end()) return;
    // Handles are collected first because each recursive call erases from the map being walked.
    std::vector<int> children;
    for (const auto &[h, p] : gPanels)
        if (p->parent == handle) children.push_back(h);
    for (int child : children) RemovePanel(child);

    it = gPanels.find(handle);
    Panel &panel = *it->second;
    // The window outlives this call until its deferred deletion, so the timers are stopped here.
    for (auto &[number, control] : panel.controls)
        if (control.timer) control.timer->stop();
    if (panel.window) {
        panel.window->hide();
        // The panel may be discarded from inside one of its own callbacks.
        panel.window->deleteLater();
    }
    // Pointers to this panel or its controls dangle from here on.
    gPanels.erase(it);
}

Panel *FindPanel(int handle) {
    auto it = gPanels.find(handle);
    return it == gPanels.end() ? nullptr : it->second.get();
}

std::vector<Panel *> AllPanels() {
    std::vector<Panel *> panels;
    for (const auto &[handle, panel] : gPanels) panels.push_back(panel.get());
    return panels;
}

Control *FindControl(int handle, int control) {
    Panel *panel = FindPanel(handle);
    if (panel == nullptr) return nullptr;
    auto it = panel->controls.find(control);
    return it == panel->controls.end() ? nullptr : &it->second;
}

int CheckThread() {
    return OnApplicationThread() ? UIE_NO_ERROR : UIE_WRONG_THREAD;
}

int Resolve(int handle, Panel **panel) {
    if (int rc = CheckThread(); rc != UIE_NO_ERROR) return rc;
    *panel = FindPanel(handle);
    return *panel == nullptr ? UIE_BAD_PANEL : UIE_NO_ERROR;
}

int Resolve(int handle, int control, Panel **panel, Control **record) {
    if (int rc = Resolve(handle, panel); rc != UIE_NO_ERROR) return rc;
    auto it = (*panel)->controls.find(control);
    // On this error *panel is already set, while *record stays untouched.
    if (it == (*panel)->controls.end()) return UIE_BAD_CONTROL;
    *record = &it->second;
    return UIE_NO_ERROR;
}

}  // namespace qarn::ui
