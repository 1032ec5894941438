// What a chosen path becomes: the rules shared by the real dialog and the test answers.
#pragma once

#include <QString>

namespace qarn::ui {

// ".dat" of "*.dat"; empty when the pattern names no single extension.
QString ExtensionOf(const QString &fileSpec);
// Applies the extension rule, refuses (with a message) a path too long for the caller's
// buffer or one that came from bytes that are not UTF-8, and fills pathName. Returns a
// VAL_..._SELECTED result.
int ConcludeChoice(QString path, bool save, const QString &extension, bool restrictExtension,
                   char *pathName);

}  // namespace qarn::ui
