#include "platform/ui/application.h"

#include <mutex>

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QThread>
#include <QTranslator>

#include "platform/ui/accessibility.h"

namespace qarn::ui {
namespace {

// QApplication keeps references to both for its whole life.
int gArgc = 1;
char gProgramName[] = "qarn_test";
char *gArgv[] = {gProgramName, nullptr};

std::once_flag gCreated;

void Create() {
    if (QCoreApplication::instance() != nullptr) return;  // a test may bring its own
    auto *app = new QApplication(gArgc, gArgv);
    // Panels are closed by the program, not by Qt when a window goes away.
    app->setQuitOnLastWindowClosed(false);
    // Russian texts need a font with Cyrillic glyphs whatever the platform's default is.
    if (QFontDatabase::families().contains(QStringLiteral("DejaVu Sans"))) {
        QFont font = QApplication::font();
        font.setFamily(QStringLiteral("DejaVu Sans"));
        QApplication::setFont(font);
    }
}

// Every text of the program is Russian, and so are Qt's own dialogs and buttons,
// whatever the system's language is.
void SpeakRussian() {
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_ru"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        qWarning("Qt's Russian translations (qtbase_ru.qm) are missing: its dialogs stay in English");
}

void Prepare() {
    Create();
    SpeakRussian();
    InstallAccessibility();
}

}  // namespace

void EnsureApplication() {
    std::call_once(gCreated, Prepare);
}

bool OnApplicationThread() {
    EnsureApplication();
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

}  // namespace qarn::ui
