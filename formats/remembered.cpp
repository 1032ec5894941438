/*
 * Turns a Remembered into text lines and reads such text back, with no error result on either
 * side. The writer leaves out a placement or folder it cannot state; the reader gathers the window
 * numbers outside the record and copies them only when all are usable. Both functions spell out
 * the key names separately, so a rename has to be made in both.
 */
#include "formats/remembered.h"

#include <charconv>
#include <sstream>

namespace {

// The whole text has to be one number in int range: an empty text, "12px" or " 5" fails, and
// *value is then left as it was.
bool ReadInt(const std::string &text, int *value) {
    int v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    *value = v;
    return true;
}

}  // namespace

std::string FormatRemembered(const Remembered &r) {
    std::ostringstream out;
    if (r.placed)
        out << "left=" << r.left << "\ntop=" << r.top << "\nwidth=" << r.width
            << "\nheight=" << r.height << '\n';
    out << "maximized=" << r.maximized << '\n';
    // A folder with a line break in its name cannot be kept on one line.
    if (!r.folder.empty() && r.folder.find_first_of("\r\n") == std::string::npos)
        out << "folder=" << r.folder << '\n';
    out << "time_axis=" << r.time_axis << '\n';
    return out.str();
}

Remembered ParseRemembered(const std::string &text) {
    Remembered r;
    int place[4] = {};
    bool got[4] = {};
    const char *names[4] = {"left", "top", "width", "height"};
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string name = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        // The last line for a name decides: "left=5" followed by "left=x" clears got[0], and the
        // whole placement is dropped.
        for (int i = 0; i < 4; ++i)
            if (name == names[i]) got[i] = ReadInt(value, &place[i]);
        if (name == "maximized") ReadInt(value, &r.maximized);
        if (name == "time_axis") ReadInt(value, &r.time_axis);
        if (name == "folder" && !value.empty() && value[0] == '/') r.folder = value;
    }
    // Left and top may be zero or negative, but a window without width or height counts as no
    // placement.
    r.placed = got[0] && got[1] && got[2] && got[3] && place[2] > 0 && place[3] > 0;
    if (r.placed) {
        r.left = place[0];
        r.top = place[1];
        r.width = place[2];
        r.height = place[3];
    }
    r.maximized = r.maximized != 0 ? 1 : 0;
    r.time_axis = r.time_axis != 0 ? 1 : 0;
    return r;
}
