// MessagePopup and FileSelectPopup.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

#include "platform/ui/dispatch.h"
#include "platform/ui/file_choice.h"
#include "platform/ui/panel_table.h"
#include "platform/ui/testing_state.h"
#include "platform/ui/ui.h"

namespace qarn::ui {
namespace {

QString AcceptLabel(int buttonLabel) {
    switch (buttonLabel) {
        case VAL_SAVE_BUTTON:
            return QStringLiteral("Сохранить");
        case VAL_LOAD_BUTTON:
            return QStringLiteral("Загрузить");
        case VAL_OK_BUTTON:
            return QStringLiteral("OK");
        default:
            return QStringLiteral("Выбрать");
    }
}

// The given spec comes first, then the types of the list, trimmed and without repeats. A spec of
// "*.dat" with the list "*.dat; *.txt" gives "*.dat" and "*.txt", with "*" added at the end when
// the extension is not restricted.
QStringList Filters(const QString &fileSpec, const QString &typeList, bool restrictExtension) {
    QStringList filters;
    if (!fileSpec.isEmpty()) filters << fileSpec;
    for (const QString &type : typeList.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!filters.contains(type.trimmed())) filters << type.trimmed();
    // A restricted choice with neither a spec nor types still gets "*", so the list is never
    // empty.
    if (!restrictExtension || filters.isEmpty()) filters << QStringLiteral("*");
    return filters;
}

// A person at a non-native dialog. An empty result is no selection.
QString AskPerson(const QString &title, const QString &directory, const QStringList &filters,
                  int buttonLabel, bool restrictDirectory, bool allowMakeDirectory) {
    QFileDialog dialog(nullptr, title, directory);
    // A platform's native dialog may ignore the accept label, the ReadOnly option or being sent
    // back to a directory, so Qt's own dialog is used.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(filters);
    // Saving takes a name that need not exist yet, while loading insists on an existing file. The
    // other labels open in AcceptOpen mode but also take a new name.
    if (buttonLabel == VAL_SAVE_BUTTON) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(buttonLabel == VAL_LOAD_BUTTON ? QFileDialog::ExistingFile
                                                          : QFileDialog::AnyFile);
    }
    dialog.setLabelText(QFileDialog::Accept, AcceptLabel(buttonLabel));
    // ReadOnly takes away renaming and deleting as well as making a directory.
    if (!allowMakeDirectory) dialog.setOption(QFileDialog::ReadOnly);
    if (restrictDirectory)
        QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog,
                         [&dialog, directory](const QString &entered) {
                             // Directories are compared, not strings, so another spelling of the
                             // same place does not count as leaving it. A subdirectory does count,
                             // and the dialog is sent back from there too.
                             if (QDir(entered) != QDir(directory)) dialog.setDirectory(directory);
                         });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().constFirst();
}

}  // namespace

}  // namespace qarn::ui

using namespace qarn::ui;

// In testing the texts are recorded and the call returns at once. Otherwise it blocks until the
// box is closed, with the modal scope held for all that time.
int MessagePopup(const char *title, const char *message) {
    if (int rc = CheckThread(); rc != UIE_NO_ERROR) return rc;
    if (title == nullptr || message == nullptr) return UIE_BAD_VALUE_KIND;
    if (Testing()) {
        RecordMessage(title, message);
        return UIE_NO_ERROR;
    }
    ModalScope modal;
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(title), QString::fromUtf8(message),
                    QMessageBox::Ok);
    box.exec();
    return UIE_NO_ERROR;
}

// allowCancel has no effect: a dialog can always be closed, which counts as no selection.
int FileSelectPopup(const char *defaultDirectory, const char *defaultFileSpec,
                    const char *fileTypeList, const char *title, int buttonLabel,
                    int restrictDirectory, int restrictExtension, int, int allowMakeDirectory,
                    char *pathName) {
    if (int rc = CheckThread(); rc != UIE_NO_ERROR) return rc;
    if (pathName == nullptr) return UIE_BAD_VALUE_KIND;
    // The caller's buffer becomes an empty string before any dialog is shown, so it never keeps an
    // old path while the choice is being made.
    pathName[0] = '\0';
    // Null and "" both mean the process's current directory. A given directory is decoded as a
    // file name, whereas the title and filters are read as UTF-8.
    const QString directory = defaultDirectory == nullptr || defaultDirectory[0] == '\0'
                                  ? QDir::currentPath()
                                  : QFile::decodeName(defaultDirectory);
    const QString pattern = QString::fromUtf8(defaultFileSpec == nullptr ? "" : defaultFileSpec);
    const bool save = buttonLabel == VAL_SAVE_BUTTON;

    QString path;
    if (Testing()) {
        RecordFileDialog(
            {title == nullptr ? "" : title, defaultDirectory == nullptr ? "" : defaultDirectory,
             pattern.toStdString(), buttonLabel, restrictExtension, allowMakeDirectory});
        // An answer is taken for each dialog recorded, which keeps the queue in step with the
        // calls.
        const FileAnswer answer = TakeFileAnswer();
        // A relative answer is taken from the starting directory: "run.dat" with "/data" gives
        // "/data/run.dat". An absolute one stays as it is, and an empty one counts as no
        // selection.
        if (!answer.cancel && !answer.path.empty())
            path = QDir(directory).absoluteFilePath(QFile::decodeName(answer.path.c_str()));
    } else {
        ModalScope modal;
        path = AskPerson(
            QString::fromUtf8(title == nullptr ? "" : title), directory,
            Filters(pattern, QString::fromUtf8(fileTypeList == nullptr ? "" : fileTypeList),
                    restrictExtension != 0),
            buttonLabel, restrictDirectory != 0, allowMakeDirectory != 0);
    }
    // Tests and people both end here, so a queued answer goes through the same final step as a
    // real choice. The path is still empty when nothing was chosen.
    return ConcludeChoice(path, save, ExtensionOf(pattern), restrictExtension != 0, pathName);
}
