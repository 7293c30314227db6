// The description tidy: a description that begins with its section's own
// name loses the name and the blanks after it. Includes the forms that no
// comment line can produce (a leading blank, an empty name).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "driver/settings.h"
#include "report/report.h"
#include "scan/tables.h"
#include "tests/unit/byte_dump.h"

namespace {

struct tidy_case {
    const char* name;
    const char* desc;
    const char* tidied;
};

const tidy_case tidy_cases[] = {
    {"A100", "A100", ""},                             // exactly the name
    {"A100", "A100      ", ""},                       // the name and blanks
    {"A100", "A100   MAIN  LOOP  ", "MAIN  LOOP  "},  // blanks inside and after stay
    {"A100", "A1000 ROUTINE", "0 ROUTINE"},           // plain prefix, no boundary
    {"A100", " A100 ROUTINE", " A100 ROUTINE"},       // nothing skipped before the name
    {"A100", "SEE A100", "SEE A100"},                 // the name later in the text
    {"A100", "A10", "A10"},                           // shorter than the name
    {"A100", "a100 ROUTINE", "a100 ROUTINE"},         // case counts
    {"", "   LEADING BLANKS", "LEADING BLANKS"},      // an empty name always matches
    {"", "NO BLANKS", "NO BLANKS"},
    {"A100", "A100\tTAB", "\tTAB"},                   // only 0x20 is a blank
    {"A100", "A100\x81\x40\x8A\xBF", "\x81\x40\x8A\xBF"},  // nor is a full-width space
    {"\x8A\xBF", "\x8A\xBF \x8E\x9A", "\x8E\x9A"},    // double-byte names compare bytewise
};

TEST(description_tidy, table_of_descriptions) {
    reset_settings();  // no -M: the tidy is made all the same
    reset_tables();
    perform_last = -1;
    for (const tidy_case& c : tidy_cases) add_section(c.name, c.desc);
    write_table_dumps();
    int k = 0;
    for (const tidy_case& c : tidy_cases) {
        EXPECT_EQ(escaped(section_table[k].desc), escaped(c.tidied))
            << "entry " << k << ", name '" << escaped(c.name) << "', description '"
            << escaped(c.desc) << "'";
        EXPECT_STREQ(section_table[k].name, c.name);
        ++k;
    }
    reset_tables();
    reset_table_counts();
}

}  // namespace
