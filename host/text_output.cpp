#include "host/text_output.h"

#include <cstring>

bool write_text(FILE* stream, const char* text, size_t length) {
    // Translate into a local copy so that one text is one stream write; only
    // a text longer than longest_text_output would take several.
    char translated[2 * longest_text_output];
    const char* lf = static_cast<const char*>(std::memchr(text, '\n', length));
    if (lf == nullptr) {
        std::fwrite(text, 1, length, stream);
        return !std::ferror(stream);
    }
    size_t o = 0;
    if (2 * length <= sizeof translated) {
        // The usual case: copy the runs between line feeds whole.
        size_t i = 0;
        while (lf != nullptr) {
            size_t run = static_cast<size_t>(lf - (text + i));
            std::memcpy(translated + o, text + i, run);
            o += run;
            translated[o++] = '\r';
            translated[o++] = '\n';
            i += run + 1;
            lf = static_cast<const char*>(std::memchr(text + i, '\n', length - i));
        }
        std::memcpy(translated + o, text + i, length - i);
        std::fwrite(translated, 1, o + length - i, stream);
        return !std::ferror(stream);
    }
    for (size_t i = 0; i < length; ++i) {
        if (o + 2 > sizeof translated) {
            std::fwrite(translated, 1, o, stream);
            o = 0;
        }
        if (text[i] == '\n') translated[o++] = '\r';
        translated[o++] = text[i];
    }
    std::fwrite(translated, 1, o, stream);
    return !std::ferror(stream);
}

bool close_text_output(FILE* stream) {
    bool failed = std::ferror(stream) != 0;
    if (std::fclose(stream) != 0) failed = true;
    return !failed;
}
