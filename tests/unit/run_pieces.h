// The pieces a scan and a report work with, made new for each test as the
// run makes them: settings, a console writing into memory, a document
// writing into a temporary file and reporting to that console, the tables,
// the model, the carried state and the copy lookup.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/doc_writer.h"
#include "common/settings.h"
#include "report/drawing.h"
#include "scan/carried_state.h"
#include "scan/copy_members.h"
#include "scan/program_model.h"
#include "scan/scanner.h"
#include "scan/tables.h"
#include "tests/unit/console_capture.h"

struct run_pieces {
    settings set;
    console_capture console;
    carried_state carried;
    std::unique_ptr<document> doc{new document};
    std::unique_ptr<reference_tables> tables{new reference_tables};
    std::unique_ptr<program_model> model{new program_model};
    std::unique_ptr<copy_lookup> copies{new copy_lookup};
    std::unique_ptr<report_drawing> drawing{new report_drawing};
    char doc_path[64] = "/tmp/vantrel_unit_doc_XXXXXX";

    // debug: -M. The tables are emptied as for the first source of a run.
    explicit run_pieces(bool debug = false) {
        set.debug_flag = debug;
        doc->debug_lines = debug;
        doc->console = &console.sink;
        int fd = mkstemp(doc_path);
        doc->document_stream = fdopen(fd, "wb");
        doc->document_open = doc->document_stream != nullptr;
        reset_tables(*tables, entries_before_root(carried));
        begin_program_model(*model, "TEST.CBL", *tables);
    }
    ~run_pieces() {
        release_document(*doc);
        close_text_input(copies->member_input);
        release_listing_cache(copies->memos.listings);
        std::remove(doc_path);
    }

    scanner make_scanner() { return scanner{set, console.sink, *doc, *tables, *model, carried, *copies}; }

    // What the document holds so far, CR LF as written.
    std::string document_bytes() {
        std::fflush(doc->document_stream);
        std::FILE* f = std::fopen(doc_path, "rb");
        std::string bytes;
        for (int c; (c = std::fgetc(f)) != EOF;) bytes += static_cast<char>(c);
        std::fclose(f);
        return bytes;
    }
};
