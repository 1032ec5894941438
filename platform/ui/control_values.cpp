// SetCtrlVal and GetCtrlVal.
#include "platform/ui/panel_table.h"
#include "platform/ui/values.h"

using namespace qarn::ui;

// The argument's C++ type picks the overload: 5 comes here, while 5.0 or a float goes to the
// double one. The kind of control plays no part in that choice.
int SetCtrlVal(int panel, int control, int value) {
    Panel *p = nullptr;
    Control *c = nullptr;
    // c stays null until Resolve succeeds, so an error must return before *c is used. p is there
    // only because Resolve fills both.
    if (int rc = Resolve(panel, control, &p, &c); rc != UIE_NO_ERROR) return rc;
    return SetIntValue(*c, value);
}

int SetCtrlVal(int panel, int control, double value) {
    Panel *p = nullptr;
    Control *c = nullptr;
    if (int rc = Resolve(panel, control, &p, &c); rc != UIE_NO_ERROR) return rc;
    return SetDoubleValue(*c, value);
}

int SetCtrlVal(int panel, int control, const char *value) {
    Panel *p = nullptr;
    Control *c = nullptr;
    if (int rc = Resolve(panel, control, &p, &c); rc != UIE_NO_ERROR) return rc;
    return SetTextValue(*c, value);
}

// Pointers to numbers do not convert, so the variable must be exactly an int here and a double for
// the next overload.
int GetCtrlVal(int panel, int control, int *value) {
    Panel *p = nullptr;
    Control *c = nullptr;
    if (int rc = Resolve(panel, control, &p, &c); rc != UIE_NO_ERROR) return rc;
    return GetIntValue(*c, value);
}

int GetCtrlVal(int panel, int control, double *value) {
    Panel *p = nullptr;
    Control *c = nullptr;
    if (int rc = Resolve(panel, control, &p, &c); rc != UIE_NO_ERROR) return rc;
    return GetDoubleValue(*c, value);
}

int GetCtrlVal(int panel, int control, char *value, std::size_t size) {
    Panel *p = nullptr;
    Control *c = nullptr;
    if (int rc = Resolve(panel, control, &p, &c); rc != UIE_NO_ERROR) return rc;
    return GetTextValue(*c, value, size);
}
