#include <algorithm>

#include "hostapi/qvLib.h"

// A trailing separator ends the last piece and adds no empty one, as the Delphi original
// does: "a|b|" gives "a", "b"; "a||b" gives "a", "", "b"; "|" gives one empty piece; the empty
// text gives none.
std::vector<std::string> StrToArray(const std::string &text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    return pieces;
}

bool isNumeric(std::string_view oneChar) {
    return oneChar.size() == 1 && oneChar[0] >= '0' && oneChar[0] <= '9';
}

Variant IIF(bool condition, const Variant &whenTrue, const Variant &whenFalse) {
    return condition ? whenTrue : whenFalse;
}

void doListSort(std::vector<void *> &list, int (*compare)(void *, void *)) {
    if (list.size() < 2 || !compare)
        return;
    // Stable, and safe with a compare that is not a strict order (std::sort is not).
    std::stable_sort(list.begin(), list.end(),
                     [compare](void *a, void *b) { return compare(a, b) < 0; });
}
