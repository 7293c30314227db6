#include "map/fuzz/agreeing_programs.h"

#include <cstddef>

namespace vmap_fuzz {

namespace {

using cobol_fuzz::byte_source;

// The core's tables: 31 bytes of a name, 29 of a CALL's operand (its
// literal with the quotes), fewer
// than 900 PERFORM and CALL entries.
constexpr size_t name_max = 31;
constexpr size_t call_name_max = 27;
constexpr int entries_max = 850;

// Double-byte characters: kana, kanji with a second byte that is an ASCII
// letter or "\" ("表" 0x95 0x5C), and the extension characters of lead
// bytes 0xFA-0xFC (髙 0xFB 0xFC, 﨑 0xFA 0xB1, ⅰ 0xFA 0x40).
const char* const wide_pieces[] = {
    "\x8F\x88\x97\x9D",  // 処理
    "\x93\xBE\x88\xD3",  // 得意
    "\x95\x5C",          // 表
    "\xFB\xFC",          // 髙
    "\xFA\xB1",          // 﨑
    "\xFA\x40",          // ⅰ
    "\x83\x60\x83\x46",  // チェ
};
constexpr int wide_count = sizeof wide_pieces / sizeof wide_pieces[0];

std::string wide_text(byte_source& in, int pieces) {
    std::string s;
    for (int k = 0; k < pieces; ++k) s += wide_pieces[in.below(wide_count)];
    return s;
}

// A name that is distinct by number, in one of several forms.
std::string procedure_name(byte_source& in, int number, size_t longest) {
    const std::string digits = std::to_string(number);
    switch (in.below(6)) {
    case 0: return "S" + digits + "-PROC";
    case 1: return wide_text(in, 1 + in.below(3)) + "-" + digits;
    case 2: {
        // The greatest length: padded up to longest bytes.
        std::string name = "L" + digits + "-";
        while (name.size() < longest) name += static_cast<char>('A' + (name.size() % 26));
        return name;
    }
    case 3: {
        // Double-byte up to longest bytes, the last byte a digit or letter.
        std::string name = "W" + digits + "-";
        for (std::string piece = wide_pieces[in.below(wide_count)]; name.size() + piece.size() < longest;
             piece = wide_pieces[in.below(wide_count)])
            name += piece;
        while (name.size() < longest) name += 'Z';
        return name;
    }
    default: return "S" + digits;
    }
}

const char* const plain_texts[] = {
    "MAIN CONTROL",
    "READS THE INPUT FILE, ONE RECORD PER KEY",
    "(TAG) TAGGED TEXT",
    "GATHER TOTALS",
    "-------- FRAMED --------",
    "*** BOXED ***",
};

// The text of a comment: plain, double-byte, or long enough to be cut
// (inside a pair or not).
std::string comment_text(byte_source& in, const std::string& name) {
    switch (in.below(6)) {
    case 0: return wide_text(in, 1 + in.below(8));
    case 1: return name + " " + plain_texts[in.below(6)];
    case 2: {
        std::string t;
        for (std::string piece = wide_pieces[in.below(wide_count)]; t.size() + piece.size() <= 66;
             piece = wide_pieces[in.below(wide_count)])
            t += piece;
        return t;
    }
    case 3: return "WRITES ONE LINE FOR EACH CUSTOMER KEY READ FROM THE MASTER FILE AT";
    case 4: return "(" + wide_text(in, 1) + ") " + wide_text(in, 1 + in.below(4));
    default: return plain_texts[in.below(6)];
    }
}

// text cut to room bytes at most, never inside a double-byte pair: a
// comment line ends by column 72.
std::string fitted(const std::string& text, size_t room) {
    size_t end = 0;
    while (end < text.size()) {
        const size_t step = cobol_fuzz::is_lead(static_cast<unsigned char>(text[end])) ? 2 : 1;
        if (end + step > room) break;
        end += step;
    }
    return text.substr(0, end);
}

// Columns 8-72 of a line.
constexpr size_t text_room = 65;

struct writer {
    byte_source& in;
    std::string dialect;
    std::string end_of_line;
    std::string source;
    int entries = 0;

    void line(const std::string& text) { source += "000100" + text + end_of_line; }

    // A comment line, its text where the dialect reads it: column 8 in
    // the default and IBM forms, column 9 in the HIT form (column 8 then
    // holds a byte the HIT reading drops).
    void comment(const std::string& text) {
        if (dialect == "hit") {
            static const char column8[] = {' ', 'G', '*', 'X'};
            line(std::string("*") + column8[in.below(4)] + fitted(text, text_room - 1));
        } else {
            const std::string indent = in.below(2) ? "    " : "";
            line("*" + indent + fitted(text, text_room - indent.size()));
        }
    }
};

}  // namespace

agreeing_program write_agreeing_program(byte_source& in) {
    agreeing_program out;
    static const char* const dialects[] = {"default", "ibm", "hit"};
    writer w{in, dialects[in.below(3)], in.below(4) == 0 ? "\n" : "\r\n", {}, 0};
    out.dialect = w.dialect;

    // Members: a title (the first comment) or none; some COPYs name no member.
    struct member {
        std::string name;
        bool titled = false;
    };
    std::vector<member> members;
    for (int m = in.below(5); m > 0; --m) {
        const int number = static_cast<int>(members.size());
        member mb;
        mb.name = in.below(4) == 0 ? wide_text(in, 1) + std::to_string(number) : "MEM" + std::to_string(number);
        mb.titled = in.below(4) != 0;
        std::string text;
        if (mb.titled) {
            const std::string column8 = w.dialect == "hit" ? " " : "";
            text += "      *" + column8 + fitted(comment_text(in, mb.name), text_room - column8.size()) + "\r\n";
        }
        text += "       01  M" + std::to_string(number) + "-REC PIC X(10).\r\n";
        static const char* const extensions[] = {"", ".CPY", ".CBL"};
        if (mb.name.compare(0, 3, "MEM") == 0 && in.below(4) == 0) {
            // No exact name: two files that match it only without regard
            // to case, each with its own title; the first in byte order
            // ("Mem..." before "mEM...") is the member.
            const std::string first = "Mem" + mb.name.substr(3), second = "mEM" + mb.name.substr(3);
            out.members.push_back({first + ".cpy", text});
            out.members.push_back({second + ".CPY", mb.titled ? "      * THE SECOND IN BYTE ORDER\r\n" + text : text});
            members.push_back(mb);
            continue;
        }
        out.members.push_back({mb.name + extensions[in.below(3)], text});
        members.push_back(mb);
    }

    const std::string program = procedure_name(in, 0, name_max);
    w.line(" IDENTIFICATION DIVISION.");
    w.line(" PROGRAM-ID. " + program + ".");
    w.line(" ENVIRONMENT DIVISION.");
    w.line(" DATA DIVISION.");
    if (in.below(3) == 0) w.line(" FILE SECTION.");
    w.line(" WORKING-STORAGE SECTION.");
    for (int c = in.below(5); c > 0; --c) {
        const int k = in.below(static_cast<int>(members.size()) + 1);
        const bool found = k < static_cast<int>(members.size());
        // A comment before a COPY is vantrel's title only of a member
        // without one of its own: written before titled members only.
        if (found && members[static_cast<size_t>(k)].titled && in.below(3) == 0) w.comment(comment_text(in, "C"));
        w.line("     COPY " + (found ? members[static_cast<size_t>(k)].name : "MISSING" + std::to_string(c)) + ".");
    }
    w.line(" 01  W-COUNT PIC 9(4).");
    const bool linkage = in.below(3) == 0;
    if (linkage) {
        w.line(" LINKAGE SECTION.");
        w.line(" 01  L-AREA PIC X.");
    }
    w.line(" PROCEDURE DIVISION" + std::string(linkage && in.below(2) ? " USING L-AREA" : "") + ".");

    const int count = 1 + in.below(64);
    std::vector<std::string> names;
    for (int k = 0; k < count; ++k) names.push_back(procedure_name(in, k + 1, name_max));
    auto perform = [&](int target, bool until) {
        if (w.entries >= entries_max) return;
        ++w.entries;
        w.line("     PERFORM " + names[static_cast<size_t>(target)] + (until ? " UNTIL W-COUNT > 3." : "."));
    };
    for (int k = 0; k < count; ++k) {
        if (in.below(3) != 0) w.comment(comment_text(in, names[static_cast<size_t>(k)]));
        if (in.below(16) == 0) w.line("/");
        w.line(" " + names[static_cast<size_t>(k)] + " SECTION.");
        for (int n = in.below(6); n > 0; --n) {
            switch (in.below(6)) {
            case 0: case 1: perform(in.below(count), false); break;
            case 2: perform(in.below(count), true); break;
            case 3:
                if (w.entries < entries_max) {
                    ++w.entries;
                    const int shape = in.below(3);
                    const std::string callee = shape == 0   ? "SUB" + std::to_string(in.below(4))
                                               : shape == 1 ? procedure_name(in, in.below(8), call_name_max)
                                                            : wide_text(in, 1 + in.below(3));
                    w.line("     CALL '" + callee + "' USING W-COUNT.");
                }
                break;
            case 4: {
                // A run of PERFORMs: the later sections from here, for
                // wide trees drawn in parts.
                const int from = in.below(count);
                const int length = 1 + in.below(40);
                for (int t = from; t < count && t < from + length; ++t) perform(t, false);
                break;
            }
            default: w.line("     MOVE 1 TO W-COUNT."); break;
            }
        }
        w.line("     EXIT.");
    }
    out.source = w.source;
    return out;
}

}  // namespace vmap_fuzz
