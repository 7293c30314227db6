/*
 * Folds and compares spellings from left to right, passing a CP932 lead byte together with its
 * partner so that a second byte that looks like a letter is never folded.
 */
#include "cobol/words.h"

#include "text/shift_jis.h"

namespace cobol {

namespace {

char fold_byte(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string fold_word(std::string_view spelling) {
    std::string folded(spelling);
    for (size_t i = 0; i < folded.size(); ++i) {
        if (is_lead_byte(static_cast<unsigned char>(folded[i]))) {
            ++i;  // the partner stays as written
            continue;
        }
        folded[i] = fold_byte(folded[i]);
    }
    return folded;
}

bool same_word(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Testing a alone is enough: a lead byte folds to itself and so matches only itself.
        if (is_lead_byte(static_cast<unsigned char>(a[i]))) {
            if (a[i] != b[i]) return false;
            // A lead byte at the very end has no partner to compare.
            if (i + 1 < a.size() && a[i + 1] != b[i + 1]) return false;
            ++i;
            continue;
        }
        if (fold_byte(a[i]) != fold_byte(b[i])) return false;
    }
    return true;
}

}  // namespace cobol
