/*
 * Derives an extension from a file pattern and turns a chosen path into a result code and a filled
 * buffer, applying the extension before the path is checked, measured and copied.
 */
#include "platform/ui/file_choice.h"

#include <cstring>

#include <QFile>
#include <QFileInfo>

#include "platform/ui/ui.h"

namespace qarn::ui {

QString ExtensionOf(const QString &fileSpec) {
    const QString pattern = fileSpec.trimmed();
    // Without a star this is -1, so the tail is the whole pattern and ".dat" gives the same result
    // as "*.dat". "*.*" leaves an empty tail.
    const qsizetype star = pattern.lastIndexOf(QLatin1Char('*'));
    const QString tail = pattern.mid(star + 1);
    if (tail.size() < 2 || !tail.startsWith(QLatin1Char('.'))) return QString();
    for (QChar c : pattern.mid(star + 2))
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char(';') ||
            c == QLatin1Char('/') || c.isSpace())
            return QString();
    return tail;
}

int ConcludeChoice(QString path, bool save, const QString &extension, bool restrictExtension,
                   char *pathName) {
    // Cleared first, so that each refusal below leaves the caller an empty string.
    pathName[0] = '\0';
    if (path.isEmpty()) return VAL_NO_FILE_SELECTED;
    if (restrictExtension && !extension.isEmpty() &&
        !path.endsWith(extension, Qt::CaseInsensitive)) {
        // With ".dat", opening "run1" is refused while saving it makes "run1.dat"; "RUN1.DAT"
        // passes unchanged.
        if (!save) return VAL_NO_FILE_SELECTED;
        path += extension;
    }
    // Names are UTF-8 here; bytes that are not were read as replacement characters, and
    // the path would now name another file.
    if (path.contains(QChar::ReplacementCharacter)) {
        MessagePopup("ОШИБКА", "Имя файла или папки не в кодировке UTF-8; выберите другое");
        return VAL_NO_FILE_SELECTED;
    }
    // Measured after the extension is added, and in encoded bytes rather than characters. One byte
    // is kept for the terminating zero, which the copy includes.
    const QByteArray bytes = QFile::encodeName(path);
    if (static_cast<std::size_t>(bytes.size()) > MAX_PATHNAME_LEN - 1) {
        MessagePopup("ОШИБКА", "Слишком длинный путь к файлу");
        return VAL_NO_FILE_SELECTED;
    }
    std::memcpy(pathName, bytes.constData(), static_cast<std::size_t>(bytes.size()) + 1);
    return QFileInfo::exists(path) ? VAL_EXISTING_FILE_SELECTED : VAL_NEW_FILE_SELECTED;
}

}  // namespace qarn::ui
