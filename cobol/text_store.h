// Texts that no file holds as written: a literal continued over lines, a
// word glued from parts, a replacement's result. Tokens view them here as
// they view their file's lines. A kept text never moves while the store
// lives (a deque does not move its elements); clear() ends them all.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <utility>

namespace cobol {

class text_store {
public:
    std::string_view keep(std::string text) {
        texts.push_back(std::move(text));
        return texts.back();
    }

    // a then b, as one kept text.
    std::string_view joined(std::string_view a, std::string_view b) {
        std::string text;
        text.reserve(a.size() + b.size());
        text.append(a);
        text.append(b);
        return keep(std::move(text));
    }

    void clear() { texts.clear(); }
    size_t size() const { return texts.size(); }

private:
    std::deque<std::string> texts;
};

}  // namespace cobol
