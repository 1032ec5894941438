// SetCtrlAttribute and GetCtrlAttribute.
#include <climits>
#include <cmath>

#include <QAbstractButton>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

#include "platform/ui/control_kinds.h"
#include "platform/ui/graph_cursors.h"
#include "platform/ui/graph_state.h"
#include "platform/ui/graph_view.h"
#include "platform/ui/indicators.h"
#include "platform/ui/panel_table.h"
#include "platform/ui/timer_control.h"
#include "platform/ui/values.h"

namespace qarn::ui {
namespace {

// The most that SetInt() takes for ATTR_XDIVISIONS, apart from VAL_AUTO.
constexpr int kMostDivisions = 1000;

// What an attribute's value is, which decides the overloads that take it.
enum class Type { Unknown, Int, Double, Text };

// Goes by the attribute alone; whether the control at hand has it is decided later, in the setters
// and getters. A new attribute needs an entry here besides its cases there, or every overload
// answers UIE_BAD_ATTRIBUTE.
Type TypeOf(int attribute) {
    switch (attribute) {
        case ATTR_DIMMED:
        case ATTR_PRECISION:
        case ATTR_INDICATOR_COLOR:
        case ATTR_GRAPH_EXTRA:
        case ATTR_XDIVISIONS:
        case ATTR_GRID_COLOR:
        case ATTR_PLOT_BGCOLOR:
        case ATTR_ENABLED:
            return Type::Int;
        case ATTR_INTERVAL:
        case ATTR_TIME_AXIS_KHZ:
        case ATTR_MIN_VALUE:
        case ATTR_MAX_VALUE:
            return Type::Double;
        case ATTR_XNAME:
        case ATTR_YNAME:
        case ATTR_LABEL_TEXT:
            return Type::Text;
        default:
            return Type::Unknown;
    }
}

// 24 bits of colour and nothing above them: 0x1000000 and negative numbers are refused.
bool IsRgb(int value) {
    return value >= 0 && value <= 0xFFFFFF;
}

// The label of a button is its own text; any other control is labelled by the QLabel
// whose buddy it is.
QLabel *BuddyLabel(const Panel &panel, const Control &control) {
    // Searches the window's labels at all depths on each call and takes the first match.
    for (QLabel *label : panel.window->findChildren<QLabel *>())
        if (label->buddy() == control.widget) return label;
    return nullptr;
}

// Qt clips and rounds a spin box's value to new limits or a new precision; the value
// held before is put back, so that the control holds it still.
template <typename Change>
void ReshapeKeepingValue(Control &control, Change change) {
    // Read before the change, when the spin box still has it: going from 3 decimals to 1 would
    // leave 1.2 of 1.234, and 1.234 is what must be handed back.
    double value = 0.0;
    GetDoubleValue(control, &value);
    {
        // Whoever listens to the spin box must not hear of the clipped value in between. The
        // braces end the silence before the value is put back.
        const QSignalBlocker quiet(control.widget);
        change();
    }
    // An int passes through the double unharmed, so the cast gives back the same number.
    if (control.kind == Kind::IntNumeric)
        SetIntValue(control, static_cast<int>(value));
    else
        SetDoubleValue(control, value);
}

// Any attribute but ATTR_MIN_VALUE is taken for the maximum, so callers must have sorted out the
// others. Qt moves the opposite limit along when the two would cross: a minimum of 10 set over a
// maximum of 5 leaves 10..10.
int SetLimit(Control &control, int attribute, double limit) {
    const bool low = attribute == ATTR_MIN_VALUE;
    if (control.kind == Kind::DoubleNumeric) {
        // NaN has no place in an order, so it can't bound a range.
        if (std::isnan(limit)) return UIE_BAD_VALUE_KIND;
        auto *spin = qobject_cast<QDoubleSpinBox *>(control.widget);
        ReshapeKeepingValue(control,
                            [&] { low ? spin->setMinimum(limit) : spin->setMaximum(limit); });
        return UIE_NO_ERROR;
    }
    if (control.kind == Kind::IntNumeric) {
        // Written as a negation so that NaN, which fails both comparisons, is refused too. The
        // range must be checked before the cast below, which is undefined for a double no int can
        // hold. 10.0 passes, 10.5 does not.
        if (!(limit >= INT_MIN && limit <= INT_MAX) || std::trunc(limit) != limit)
            return UIE_BAD_VALUE_KIND;
        auto *spin = qobject_cast<QSpinBox *>(control.widget);
        const int whole = static_cast<int>(limit);
        ReshapeKeepingValue(control,
                            [&] { low ? spin->setMinimum(whole) : spin->setMaximum(whole); });
        return UIE_NO_ERROR;
    }
    return UIE_BAD_VALUE_KIND;
}

// Writes *limit only on success. The limits of an IntNumeric come back as doubles too, since
// TypeOf() makes both attributes Double and the int overload refuses them.
int GetLimit(const Control &control, int attribute, double *limit) {
    const bool low = attribute == ATTR_MIN_VALUE;
    if (control.kind == Kind::DoubleNumeric) {
        auto *spin = qobject_cast<QDoubleSpinBox *>(control.widget);
        *limit = low ? spin->minimum() : spin->maximum();
    } else if (control.kind == Kind::IntNumeric) {
        auto *spin = qobject_cast<QSpinBox *>(control.widget);
        *limit = low ? spin->minimum() : spin->maximum();
    } else {
        return UIE_BAD_VALUE_KIND;
    }
    return UIE_NO_ERROR;
}

// Works in two stages: the first switch serves attributes of various kinds of control and returns
// from each case, the second serves graphs only.
int SetInt(Control &control, int attribute, int value) {
    // Null for any other kind, which is how a graph attribute on, say, an LED ends in
    // UIE_BAD_VALUE_KIND.
    Graph *graph = control.kind == Kind::Graph ? control.graph.get() : nullptr;
    switch (attribute) {
        case ATTR_DIMMED:
            // Refused before the widget is touched; a timer is switched by ATTR_ENABLED instead.
            if (control.kind == Kind::Timer) return UIE_BAD_VALUE_KIND;
            // The sense is reversed: 0 enables the widget and any other number dims it. GetInt()
            // answers just 0 or 1, so a 5 set here is read back as 1.
            control.widget->setEnabled(value == 0);
            return UIE_NO_ERROR;
        case ATTR_PRECISION:
            if (value < 0 || value > kMaxPrecision) return UIE_BAD_VALUE_KIND;
            if (control.kind == Kind::DoubleNumeric) {
                // Fewer decimals make Qt round the value, hence the detour that puts it back.
                ReshapeKeepingValue(control, [&] {
                    qobject_cast<QDoubleSpinBox *>(control.widget)->setDecimals(value);
                });
            } else if (control.kind == Kind::NumericIndicator) {
                // Stored first, as ShowNumber() is given nothing but the control.
                control.precision = value;
                ShowNumber(control);
            } else {
                return UIE_BAD_VALUE_KIND;
            }
            return UIE_NO_ERROR;
        case ATTR_INDICATOR_COLOR:
            if (!IsRgb(value)) return UIE_BAD_VALUE_KIND;
            if (control.kind == Kind::Led) {
                control.color = value;
                ShowLed(control);
                return UIE_NO_ERROR;
            }
            // The colour of a Color control is its value, so it takes the same way as any other
            // int value, and the result of that is passed on.
            return control.kind == Kind::Color ? SetIntValue(control, value) : UIE_BAD_VALUE_KIND;
        case ATTR_ENABLED:
            if (control.kind != Kind::Timer) return UIE_BAD_VALUE_KIND;
            SetTimerEnabled(control, value != 0);
            return UIE_NO_ERROR;
        default:
            break;
    }

    // From here on the graph may be used without further tests.
    if (graph == nullptr) return UIE_BAD_VALUE_KIND;
    switch (attribute) {
        case ATTR_GRAPH_EXTRA:
            // Returns at once, without the replot that the cases below break out to.
            graph->extra = value;
            return UIE_NO_ERROR;
        case ATTR_XDIVISIONS:
            // VAL_AUTO is tested apart, so it passes whatever its number; otherwise 1 to
            // kMostDivisions.
            if (value != VAL_AUTO && (value < 1 || value > kMostDivisions))
                return UIE_BAD_VALUE_KIND;
            SetDivisions(*graph, value);
            break;
        case ATTR_GRID_COLOR:
            if (!IsRgb(value)) return UIE_BAD_VALUE_KIND;
            SetGridColor(*graph, value);
            break;
        case ATTR_PLOT_BGCOLOR:
            if (!IsRgb(value)) return UIE_BAD_VALUE_KIND;
            SetBackground(*graph, value);
            break;
        default:
            return UIE_BAD_VALUE_KIND;
    }
    // Shared by the cases that change how the plot looks; refused values have returned before it.
    QueueReplot(*graph);
    return UIE_NO_ERROR;
}

// Built in the same two stages as SetInt(), and an attribute added there needs its case here.
// *value is written only on success.
int GetInt(const Control &control, int attribute, int *value) {
    const Graph *graph = control.kind == Kind::Graph ? control.graph.get() : nullptr;
    switch (attribute) {
        case ATTR_DIMMED:
            if (control.kind == Kind::Timer) return UIE_BAD_VALUE_KIND;
            *value = control.widget->isEnabled() ? 0 : 1;
            return UIE_NO_ERROR;
        case ATTR_PRECISION:
            if (control.kind == Kind::DoubleNumeric)
                *value = qobject_cast<QDoubleSpinBox *>(control.widget)->decimals();
            else if (control.kind == Kind::NumericIndicator)
                *value = control.precision;
            else
                return UIE_BAD_VALUE_KIND;
            return UIE_NO_ERROR;
        case ATTR_INDICATOR_COLOR:
            // Both kinds are read from control.color, so whatever sets the value of a Color
            // control has to keep that field up to date.
            if (control.kind != Kind::Led && control.kind != Kind::Color) return UIE_BAD_VALUE_KIND;
            *value = control.color;
            return UIE_NO_ERROR;
        case ATTR_ENABLED:
            if (control.kind != Kind::Timer) return UIE_BAD_VALUE_KIND;
            *value = control.enabled ? 1 : 0;
            return UIE_NO_ERROR;
        default:
            break;
    }

    // The graph attributes come from the Graph's own fields, so no plot is needed to read them.
    if (graph == nullptr) return UIE_BAD_VALUE_KIND;
    switch (attribute) {
        case ATTR_GRAPH_EXTRA:
            *value = graph->extra;
            break;
        case ATTR_XDIVISIONS:
            *value = graph->divisions;
            break;
        case ATTR_GRID_COLOR:
            *value = graph->grid_color;
            break;
        case ATTR_PLOT_BGCOLOR:
            *value = graph->background;
            break;
        default:
            return UIE_BAD_VALUE_KIND;
    }
    return UIE_NO_ERROR;
}

// Anything but ATTR_XNAME means the left Y axis, so ATTR_LABEL_TEXT must be dealt with before the
// call. Null for other kinds of control and for a graph without a plot, which the callers turn
// into UIE_BAD_VALUE_KIND.
QCPAxis *NamedAxis(const Control &control, int attribute) {
    if (control.kind != Kind::Graph || !control.graph || !control.graph->plot) return nullptr;
    return AxisOf(*control.graph, attribute == ATTR_XNAME ? VAL_XAXIS : VAL_LEFT_YAXIS);
}

int SetText(const Panel &panel, Control &control, int attribute, const QString &text) {
    if (attribute == ATTR_LABEL_TEXT) {
        // The button comes first, so a label that has it as buddy is left alone.
        if (auto *button = qobject_cast<QAbstractButton *>(control.widget))
            button->setText(text);
        else if (QLabel *label = BuddyLabel(panel, control))
            label->setText(text);
        else
            return UIE_BAD_VALUE_KIND;
        return UIE_NO_ERROR;
    }
    QCPAxis *axis = NamedAxis(control, attribute);
    if (axis == nullptr) return UIE_BAD_VALUE_KIND;
    // Other units: a person's view of the axis, and the cursors of the X axis, meant
    // other things.
    if (axis->label() != text) {
        // The comparison has to come before setLabel(), after which the two texts are always
        // equal. Setting the same name again therefore keeps the zoom and the cursors.
        const int which = attribute == ATTR_XNAME ? VAL_XAXIS : VAL_LEFT_YAXIS;
        DropZoom(*control.graph, which);
        // A new name for the Y axis leaves the cursors where they are.
        if (which == VAL_XAXIS) ClearCursors(*control.graph);
    }
    axis->setLabel(text);
    // Setting a label does not repaint a plot by itself.
    QueueReplot(*control.graph);
    return UIE_NO_ERROR;
}

// Looks in the same places and the same order as SetText(), so a text is read from where it was
// written.
int GetText(const Panel &panel, const Control &control, int attribute, QString *text) {
    if (attribute == ATTR_LABEL_TEXT) {
        if (auto *button = qobject_cast<QAbstractButton *>(control.widget))
            *text = button->text();
        else if (QLabel *label = BuddyLabel(panel, control))
            *text = label->text();
        else
            return UIE_BAD_VALUE_KIND;
        return UIE_NO_ERROR;
    }
    QCPAxis *axis = NamedAxis(control, attribute);
    if (axis == nullptr) return UIE_BAD_VALUE_KIND;
    *text = axis->label();
    return UIE_NO_ERROR;
}

// Takes out the two attributes that are not limits and leaves the rest to SetLimit(). A new Double
// attribute must be handled before that call, or it would be set as a maximum.
int SetDouble(Control &control, int attribute, double value) {
    if (attribute == ATTR_TIME_AXIS_KHZ) {
        if (control.kind != Kind::Graph || !control.graph || !control.graph->plot)
            return UIE_BAD_VALUE_KIND;
        // Zero is accepted; negative numbers, NaN and the infinities are not.
        if (!std::isfinite(value) || value < 0.0) return UIE_BAD_VALUE_KIND;
        SetTimeAxis(*control.graph, value);
        return UIE_NO_ERROR;
    }
    if (attribute != ATTR_INTERVAL) return SetLimit(control, attribute, value);
    // The kind is tested first, so an interval is judged only for a timer.
    if (control.kind != Kind::Timer || !IsValidInterval(value)) return UIE_BAD_VALUE_KIND;
    SetTimerInterval(control, value);
    return UIE_NO_ERROR;
}

int GetDouble(const Control &control, int attribute, double *value) {
    if (attribute == ATTR_TIME_AXIS_KHZ) {
        // Unlike SetDouble(), does without the plot: the number is kept in the Graph.
        if (control.kind != Kind::Graph || !control.graph) return UIE_BAD_VALUE_KIND;
        *value = control.graph->time_khz;
        return UIE_NO_ERROR;
    }
    if (attribute != ATTR_INTERVAL) return GetLimit(control, attribute, value);
    if (control.kind != Kind::Timer) return UIE_BAD_VALUE_KIND;
    *value = control.interval;
    return UIE_NO_ERROR;
}

}  // namespace

}  // namespace qarn::ui

using namespace qarn::ui;

// An int is accepted wherever a double is (ATTR_INTERVAL, the limits); never the other
// way round.
int SetCtrlAttribute(int panel, int control, int attribute, int value) {
    Panel *p = nullptr;
    Control *c = nullptr;
    // Runs first in every overload, so an error in finding the panel or control wins over one in
    // the attribute or value. The panel itself is needed only for texts, where the label is
    // searched for in its window.
    if (int rc = Resolve(panel, control, &p, &c); rc != UIE_NO_ERROR) return rc;
    switch (TypeOf(attribute)) {
        case Type::Unknown:
            return UIE_BAD_ATTRIBUTE;
        case Type::Int:
            return SetInt(*c, attribute, value);
        case Type::Double:
            // The int widens to a double without loss: 5 for ATTR_MIN_VALUE arrives as 5.0.
            return SetDouble(*c, attribute, value);
        case Type::Text:
            return UIE_BAD_VALUE_KIND;
    }
    // Each Type has returned above; this ends the function for the language's sake.
    return UIE_BAD_ATTRIBUTE;
}

int SetCtrlAttribute(int panel, int control, int attribute, double value) {
    Panel *p = nullptr;
    Control *c = nullptr;
    if (int rc = Resolve(panel, control, &p, &c); rc != UIE_NO_ERROR) return rc;
    switch (TypeOf(attribute)) {
        case Type::Unknown:
            return UIE_BAD_ATTRIBUTE;
        case Type::Double:
            return SetDouble(*c, attribute, value);
        // Int attributes are refused even for whole numbers: 2.0 is no ATTR_PRECISION, 2 is.
        default:
            return UIE_BAD_VALUE_KIND;
    }
}

int SetCtrlAttribute(int panel, int control, int attribute, const char *value) {
    Panel *p = nullptr;
    Control *c = nullptr;
    if (int rc = Resolve(panel, control, &p, &c); rc != UIE_NO_ERROR) return rc;
    const Type type = TypeOf(attribute);
    if (type == Type::Unknown) return UIE_BAD_ATTRIBUTE;
    // A null pointer would turn into an empty QString and wipe the label; an empty string may do
    // so, being a text.
    if (type != Type::Text || value == nullptr) return UIE_BAD_VALUE_KIND;
    return SetText(*p, *c, attribute, QString::fromUtf8(value));
}

int GetCtrlAttribute(int panel, int control, int attribute, int *value) {
    Panel *p = nullptr;
    Control *c = nullptr;
    if (int rc = Resolve(panel, control, &p, &c); rc != UIE_NO_ERROR) return rc;
    const Type type = TypeOf(attribute);
    if (type == Type::Unknown) return UIE_BAD_ATTRIBUTE;
    // A Double attribute is refused rather than cut to an int, so no fraction is lost unnoticed.
    if (type != Type::Int || value == nullptr) return UIE_BAD_VALUE_KIND;
    return GetInt(*c, attribute, value);
}

int GetCtrlAttribute(int panel, int control, int attribute, double *value) {
    Panel *p = nullptr;
    Control *c = nullptr;
    if (int rc = Resolve(panel, control, &p, &c); rc != UIE_NO_ERROR) return rc;
    const Type type = TypeOf(attribute);
    if (type == Type::Unknown) return UIE_BAD_ATTRIBUTE;
    // Only texts are turned away here: Int attributes can be read into a double as well.
    if (value == nullptr || type == Type::Text) return UIE_BAD_VALUE_KIND;
    if (type == Type::Double) return GetDouble(*c, attribute, value);
    // GetInt() needs an int to write to; the caller's double stays untouched if it fails.
    int whole = 0;
    if (int rc = GetInt(*c, attribute, &whole); rc != UIE_NO_ERROR) return rc;
    *value = whole;
    return UIE_NO_ERROR;
}

int GetCtrlAttribute(int panel, int control, int attribute, char *value, std::size_t size) {
    Panel *p = nullptr;
    Control *c = nullptr;
    if (int rc = Resolve(panel, control, &p, &c); rc != UIE_NO_ERROR) return rc;
    const Type type = TypeOf(attribute);
    if (type == Type::Unknown) return UIE_BAD_ATTRIBUTE;
    // With a size of 0 there is no room even for the terminator.
    if (type != Type::Text || value == nullptr || size == 0) return UIE_BAD_VALUE_KIND;
    QString text;
    // The text is fetched whole before the caller's buffer is touched, so an error leaves the
    // buffer as it was.
    if (int rc = GetText(*p, *c, attribute, &text); rc != UIE_NO_ERROR) return rc;
    // The size counts bytes of UTF-8, not letters: ten Cyrillic letters take twenty.
    CopyText(text.toUtf8(), value, size);
    return UIE_NO_ERROR;
}
