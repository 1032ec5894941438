/*
 * Builds a whole form from a panel file, detaches the one panel asked for and turns its marked
 * descendants into a table of controls. FormLoader records the first item it cannot build, and
 * ReadPanelWidget refuses the form if there is one. ReadControls then works on the detached panel,
 * and ReadCloseControl needs the table it fills. The Control records hold plain pointers to
 * widgets that stay owned by the panel.
 */
#include "platform/ui/form_loader.h"

#include <QFile>
#include <QUiLoader>

#include <qcustomplot.h>

#include "platform/ui/control_kinds.h"

namespace qarn::ui {
namespace {

// The graph class is ours to build; everything else is a stock widget. Whatever the
// builder cannot make is noted, so that a file it could only build in part is refused.
class FormLoader : public QUiLoader {
  public:
    // QUiLoader calls this for each widget of the form. QCustomPlot is built directly, and needs
    // its object name set by hand because the base class is bypassed.
    QWidget *createWidget(const QString &className, QWidget *parent, const QString &name) override {
        if (className == QLatin1String("QCustomPlot")) {
            auto *plot = new QCustomPlot(parent);
            plot->setObjectName(name);
            return plot;
        }
        QWidget *widget = QUiLoader::createWidget(className, parent, name);
        if (widget == nullptr) NoteMissing("widget", className, name);
        return widget;
    }

    QLayout *createLayout(const QString &className, QObject *parent, const QString &name) override {
        if (QLayout *layout = QUiLoader::createLayout(className, parent, name)) return layout;
        NoteMissing("layout", className, name);
        // The builder would go on to use a null layout; a stand-in lets it finish.
        return QUiLoader::createLayout(QStringLiteral("QVBoxLayout"), parent, name);
    }

    QAction *createAction(QObject *parent, const QString &name) override {
        QAction *action = QUiLoader::createAction(parent, name);
        if (action == nullptr) NoteMissing("action", QString(), name);
        return action;
    }

    QActionGroup *createActionGroup(QObject *parent, const QString &name) override {
        QActionGroup *group = QUiLoader::createActionGroup(parent, name);
        if (group == nullptr) NoteMissing("action group", QString(), name);
        return group;
    }

    // What could not be built first, or empty when everything was.
    const QString &missing() const { return missing_; }

  private:
    void NoteMissing(const char *what, const QString &className, const QString &name) {
        // Later failures are ignored, so the message names the first one, for example "widget of
        // class Foo named bar".
        if (!missing_.isEmpty()) return;
        missing_ = QString::fromLatin1(what);
        if (!className.isEmpty()) missing_ += QStringLiteral(" of class ") + className;
        if (!name.isEmpty()) missing_ += QStringLiteral(" named ") + name;
    }

    QString missing_;
};

// False means either absent or not convertible. A caller that must tell the two apart has to test
// isValid itself first, as ReadControls does.
bool IntProperty(const QObject *object, const char *name, int *value) {
    const QVariant v = object->property(name);
    if (!v.isValid()) return false;
    bool ok = false;
    *value = v.toInt(&ok);
    return ok;
}

}  // namespace

int ReadPanelWidget(const QString &path, int resourceId, std::unique_ptr<QWidget> *panel) {
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) return UIE_FILE_NOT_FOUND;
    FormLoader loader;
    // root owns every panel of the form, so each early return below frees them all.
    std::unique_ptr<QWidget> root(loader.load(&file));
    if (!root) {
        qWarning("%s: not a panel file: %s", qPrintable(path), qPrintable(loader.errorString()));
        return UIE_BAD_PANEL_FILE;
    }
    if (!loader.missing().isEmpty()) {
        qWarning("%s: panel file: cannot build the %s", qPrintable(path),
                 qPrintable(loader.missing()));
        return UIE_BAD_PANEL_FILE;
    }

    QWidget *found = nullptr;
    for (QWidget *child : root->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        int resource = 0;
        if (!IntProperty(child, "panelResource", &resource) || resource != resourceId) continue;
        // The scan goes on after a match so that a second panel with the same resource is caught.
        // *panel has not been touched at this point.
        if (found != nullptr) {
            qWarning("%s: two panels carry resource %d", qPrintable(path), resourceId);
            return UIE_BAD_PANEL_FILE;
        }
        found = child;
    }
    if (found == nullptr) return UIE_NO_SUCH_RESOURCE;
    // Detached before root is destroyed at the end of the function; as a child it would be deleted
    // along with the form, leaving *panel dangling.
    found->setParent(nullptr);
    panel->reset(found);
    return UIE_NO_ERROR;
}

int ReadControls(QWidget *panel, std::map<int, Control> *controls) {
    // The search is recursive, so controls inside group boxes or other containers are found too.
    // On an error, the entries added so far stay in *controls.
    for (QWidget *widget : panel->findChildren<QWidget *>()) {
        // Widgets without the property, such as plain captions, are skipped; one with an
        // unreadable value is an error.
        if (!widget->property("ctrlNumber").isValid()) continue;
        int number = 0;
        if (!IntProperty(widget, "ctrlNumber", &number)) {
            qWarning("panel file: control %s: ctrlNumber is not a number",
                     qPrintable(widget->objectName()));
            return UIE_BAD_PANEL_FILE;
        }
        if (controls->count(number) != 0) {
            qWarning("panel file: control %s: number %d is taken", qPrintable(widget->objectName()),
                     number);
            return UIE_BAD_PANEL_FILE;
        }
        Control control;
        control.number = number;
        control.widget = widget;
        if (int rc = ReadControl(widget, &control); rc != UIE_NO_ERROR) return rc;
        controls->emplace(number, std::move(control));
    }
    return UIE_NO_ERROR;
}

// *control becomes 0 before any check, so it is 0 after an error as well as when the property is
// absent. controls must already be filled, since the number is looked up there.
int ReadCloseControl(const QWidget *panel, const std::map<int, Control> &controls, int *control) {
    *control = 0;
    if (!panel->property("closeControl").isValid()) return UIE_NO_ERROR;
    int number = 0;
    if (!IntProperty(panel, "closeControl", &number) || controls.count(number) == 0) {
        qWarning("panel file: panel %s: closeControl names no control of the panel",
                 qPrintable(panel->objectName()));
        return UIE_BAD_PANEL_FILE;
    }
    *control = number;
    return UIE_NO_ERROR;
}

}  // namespace qarn::ui
