/*
 * Shortens text to a given width and draws it as one line. The width comes from a callback, so the
 * search for the cut knows nothing of fonts; TextLine supplies the painter's own measurement.
 */
#include "engine/painter.h"

#include <vector>

namespace engine {

namespace {
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
}  // namespace

std::string FitWithEllipsis(std::string_view utf8, float width,
                            const std::function<float(std::string_view)>& widthOf) {
    if (utf8.empty() || widthOf(utf8) <= width) {
        return std::string(utf8);
    }
    // Where each character ends, so a cut never splits one.
    std::vector<size_t> ends;
    for (size_t i = 1; i <= utf8.size(); ++i) {
        // UTF-8 continuation bytes have 10 as their top bits, so a character ends where the next
        // byte is not one: "aé" gives ends 1 and 3.
        if (i == utf8.size() || (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
            ends.push_back(i);
        }
    }
    auto cut = [&](size_t characters) {
        std::string_view head = utf8.substr(0, characters == 0 ? 0 : ends[characters - 1]);
        while (!head.empty() && head.back() == ' ') {
            head.remove_suffix(1);
        }
        return std::string(head) + std::string(kEllipsis);
    };
    // The widest cut that fits, by halving (widths grow with the characters kept).
    size_t lo = 0, hi = ends.size() - 1;
    while (lo < hi) {
        // Rounding up keeps the loop moving: with lo 3 and hi 4, rounding down would try 3
        // forever.
        size_t mid = (lo + hi + 1) / 2;
        if (widthOf(cut(mid)) <= width) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    // If not even the bare ellipsis fits, lo is still 0 and the ellipsis is returned anyway.
    return cut(lo);
}

void Painter::TextLine(std::string_view utf8, Rect box, float fontSize, Color color,
                       TextAlign align, bool bold) {
    std::string line = FitWithEllipsis(
        utf8, box.w, [&](std::string_view s) { return MeasureText(s, fontSize, bold).x; });
    Text(line, box, fontSize, color, align, bold);
}

}  // namespace engine
