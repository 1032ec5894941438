/*
 * Maps an errno value, or kNotRegularFile, to a Russian phrase. A code without a phrase of its own
 * leaves the switch and gets a general text that carries its number.
 */
#include "formats/file_error.h"

#include <cerrno>
#include <cstdio>

std::string FileErrorText(int error) {
    switch (error) {
        // Negative, so it cannot collide with an errno value, which is positive.
        case kNotRegularFile:
            return "это не обычный файл";
        case 0:
            return "система не назвала причину";
        case ENOENT:
            return "нет такого файла или каталога";
        case ENOTDIR:
            return "часть пути не является каталогом";
        case EISDIR:
            return "это каталог, а не файл";
        case EACCES:
        case EPERM:
            return "нет прав доступа";
        case EROFS:
            return "файловая система только для чтения";
        case ENOSPC:
            return "на диске нет места";
        case EDQUOT:
            return "исчерпана дисковая квота";
        case EFBIG:
            return "файл слишком велик";
        case ENAMETOOLONG:
            return "слишком длинное имя файла";
        case ELOOP:
            return "слишком много символических ссылок в пути";
        case EIO:
            return "ошибка ввода-вывода";
        case EBUSY:
        case ETXTBSY:
            return "файл занят";
        case EMFILE:
        case ENFILE:
            return "открыто слишком много файлов";
        default:
            break;
    }
    // In UTF-8 the fixed words take 32 bytes, the longest int 11 and the terminator one: 44 of 64.
    char text[64];
    std::snprintf(text, sizeof text, "системная ошибка %d", error);
    return text;
}
