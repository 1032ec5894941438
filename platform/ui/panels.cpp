// Loading, showing, popping up and discarding panels.
#include <algorithm>
#include <vector>

#include <QEvent>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/ui/control_setup.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/form_loader.h"
#include "platform/ui/panel_table.h"
#include "platform/ui/testing_state.h"
#include "platform/ui/ui.h"

namespace qarn::ui {
namespace {

std::vector<int> gPopups;  // installed popups, top last

bool IsPopup(int handle) {
    return std::find(gPopups.begin(), gPopups.end(), handle) != gPopups.end();
}

void TakeDown(int handle) {
    gPopups.erase(std::remove(gPopups.begin(), gPopups.end(), handle), gPopups.end());
    if (Panel *panel = FindPanel(handle); panel != nullptr && panel->window) {
        panel->window->hide();
        panel->window->setWindowModality(Qt::NonModal);
    }
}

// A person closing a window: a panel that names a close control stays and that control
// commits, as if it had been pressed; a popup goes away as if removed; when the last
// ordinary panel goes, the program's event loops end, since nothing is left to work with.
class CloseWatcher : public QObject {
  public:
    CloseWatcher(int handle, QObject *parent) : QObject(parent), handle_(handle) {}

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::Close) return QObject::eventFilter(watched, event);
        if (Panel *panel = FindPanel(handle_); panel != nullptr && panel->closeControl != 0) {
            event->ignore();
            CommitSoon(handle_, panel->closeControl);
            return true;
        }
        if (IsPopup(handle_)) {
            TakeDown(handle_);
            return false;
        }
        for (Panel *panel : AllPanels())
            if (panel->handle != handle_ && !IsPopup(panel->handle) && panel->window &&
                panel->window->isVisible())
                return false;
        EndAllRunLoops();
        return false;
    }

  private:
    int handle_;
};

// A scroll area that scrolls only up and down is as wide as what it holds, so that
// nothing in it is ever cut at the side.
void FitScrollAreas(QWidget *panelWidget) {
    for (QScrollArea *area : panelWidget->findChildren<QScrollArea *>()) {
        if (area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff || area->widget() == nullptr)
            continue;
        const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
        area->setMinimumWidth(area->widget()->minimumSizeHint().width() + bar + 2 * area->frameWidth());
    }
}

QWidget *MakeWindow(int handle, QWidget *panelWidget, QWidget *parentWindow) {
    FitScrollAreas(panelWidget);
    auto *window = new QWidget(parentWindow, Qt::Window);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    const QSize size = panelWidget->size();
    layout->addWidget(panelWidget);
    panelWidget->show();
    window->setWindowTitle(panelWidget->windowTitle());
    window->resize(size);
    window->installEventFilter(new CloseWatcher(handle, window));
    return window;
}

}  // namespace

}  // namespace qarn::ui

using namespace qarn::ui;

int LoadPanel(int parentPanel, const char *fileName, int resourceId) {
    if (int rc = CheckThread(); rc != UIE_NO_ERROR) return rc;
    QWidget *parentWindow = nullptr;
    if (parentPanel != 0) {
        Panel *parent = FindPanel(parentPanel);
        if (parent == nullptr) return UIE_BAD_PANEL;
        parentWindow = parent->window;
    }
    if (fileName == nullptr) return UIE_FILE_NOT_FOUND;

    std::unique_ptr<QWidget> widget;
    if (int rc = ReadPanelWidget(QFile::decodeName(fileName), resourceId, &widget);
        rc != UIE_NO_ERROR)
        return rc;
    auto panel = std::make_unique<Panel>();
    if (int rc = ReadControls(widget.get(), &panel->controls); rc != UIE_NO_ERROR) return rc;
    if (int rc = ReadCloseControl(widget.get(), panel->controls, &panel->closeControl);
        rc != UIE_NO_ERROR)
        return rc;

    panel->handle = NewPanelHandle();
    panel->parent = parentPanel;
    panel->window = MakeWindow(panel->handle, widget.release(), parentWindow);
    for (auto &[number, control] : panel->controls) SetUpControl(panel->handle, control);
    const int handle = panel->handle;
    AddPanel(std::move(panel));
    return handle;
}

int DisplayPanel(int panel) {
    Panel *p = nullptr;
    if (int rc = Resolve(panel, &p); rc != UIE_NO_ERROR) return rc;
    p->window->show();
    p->window->raise();
    return UIE_NO_ERROR;
}

// Under test a popup is only put on the stack: no window, so nothing is held modal.
int InstallPopup(int panel) {
    Panel *p = nullptr;
    if (int rc = Resolve(panel, &p); rc != UIE_NO_ERROR) return rc;
    if (!IsPopup(panel)) gPopups.push_back(panel);
    if (!Testing()) {
        // Modality takes effect only when the window is shown anew.
        p->window->hide();
        p->window->setWindowModality(Qt::ApplicationModal);
        p->window->show();
        p->window->raise();
    }
    return UIE_NO_ERROR;
}

int RemovePopup(int all) {
    if (int rc = CheckThread(); rc != UIE_NO_ERROR) return rc;
    if (gPopups.empty()) return UIE_NO_POPUP;
    if (all != 0) {
        while (!gPopups.empty()) TakeDown(gPopups.back());
    } else {
        TakeDown(gPopups.back());
    }
    return UIE_NO_ERROR;
}

int DiscardPanel(int panel) {
    Panel *p = nullptr;
    if (int rc = Resolve(panel, &p); rc != UIE_NO_ERROR) return rc;
    TakeDown(panel);
    RemovePanel(panel);  // and its child panels
    gPopups.erase(std::remove_if(gPopups.begin(), gPopups.end(),
                                 [](int handle) { return FindPanel(handle) == nullptr; }),
                  gPopups.end());
    return UIE_NO_ERROR;
}
