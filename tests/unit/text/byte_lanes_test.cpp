// find_byte_in_lanes looks sixteen bytes at a time and may read past count;
// what it finds there must not count, and every place within count must.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "text/byte_lanes.h"

namespace {

TEST(byte_lanes, finds_the_first_byte_within_count_only) {
    unsigned char bytes[64 + lane_count];
    for (int count = 0; count <= 64; ++count) {
        for (int place = 0; place < 64; ++place) {
            std::memset(bytes, 'A', sizeof bytes);
            bytes[place] = '\n';
            bytes[place + 1] = '\n';  // a second one: the first counts
            const int expected = place < count ? place : -1;
            ASSERT_EQ(find_byte_in_lanes(bytes, count, '\n'), expected) << count << " " << place;
        }
    }
}

TEST(byte_lanes, lane_bits_are_in_byte_order) {
    unsigned char bytes[lane_count] = {};
    for (int j = 0; j < lane_count; ++j) {
        std::memset(bytes, 0, sizeof bytes);
        bytes[j] = 1;
        EXPECT_EQ(lane_bits(load_lanes(bytes) == 1), 1u << j) << j;
    }
}

// Where the processor's own instruction makes the bits, the portable way
// must give the same bits (it is the one used elsewhere).
TEST(byte_lanes, both_ways_of_making_bits_agree) {
    std::mt19937 random(20261220u);
    unsigned char bytes[lane_count];
    for (int round = 0; round < 10000; ++round) {
        for (unsigned char& b : bytes) b = (random() % 4 == 0) ? 1 : 0;
        const lane_flags flags = load_lanes(bytes) == 1;
        ASSERT_EQ(lane_bits(flags), lane_bits_gathered(flags)) << round;
        ASSERT_EQ(any_lane(flags), lane_bits_gathered(flags) != 0) << round;
    }
}

}  // namespace
