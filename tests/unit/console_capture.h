// A console whose two streams write into memory, for the tests that check
// what the core shows on the console.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/console.h"

struct console_capture {
    char* output_bytes = nullptr;
    size_t output_size = 0;
    char* error_bytes = nullptr;
    size_t error_size = 0;
    console_sink sink{open_memstream(&output_bytes, &output_size), open_memstream(&error_bytes, &error_size)};

    console_capture() = default;
    console_capture(const console_capture&) = delete;
    console_capture& operator=(const console_capture&) = delete;
    ~console_capture() {
        std::fclose(sink.output);
        std::fclose(sink.errors);
        std::free(output_bytes);
        std::free(error_bytes);
    }

    std::string output() {
        std::fflush(sink.output);
        return std::string(output_bytes, output_size);
    }
    std::string errors() {
        std::fflush(sink.errors);
        return std::string(error_bytes, error_size);
    }
};
