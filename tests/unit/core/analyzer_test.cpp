#include <gtest/gtest.h>

#include <initializer_list>

#include "core/env.h"

namespace korv {
namespace {

// States in the order R, A, S, H, C, I.
std::vector<TCheckBoxState> States(const TAnalyzer& a) {
    return {a.F_ReadOnly, a.F_Archive, a.F_System, a.F_Hidden, a.F_Compress, a.F_Index};
}

TEST(Analyzer, MergesAttributeWordsIntoTriStates) {
    const auto G = cbGrayed, C = cbChecked, U = cbUnchecked;
    struct Case {
        std::initializer_list<uint32_t> masks;
        std::vector<TCheckBoxState> expected;
    } cases[] = {
        {{}, {G, G, G, G, G, G}},
        {{0x21}, {C, C, U, U, U, U}},
        {{0x21, 0x20}, {G, C, U, U, U, U}},
        {{0x2806, 0x2806, 0x2806}, {U, U, C, C, C, C}},
        // Once grayed, agreement of later items does not bring a state back.
        {{0x1, 0x0, 0x0}, {G, U, U, U, U, U}},
        {{0x0, 0x2000}, {U, U, U, U, U, G}},
        {{0x800, 0x0}, {U, U, U, U, G, U}},
        // The directory bit and other bits play no part.
        {{0x10, 0x80}, {U, U, U, U, U, U}},
    };
    for (const auto& c : cases) {
        TAnalyzer a;
        for (uint32_t m : c.masks) a.Add(m);
        EXPECT_EQ(States(a), c.expected) << "after " << c.masks.size() << " masks";
        EXPECT_EQ(a.F_Counter, c.masks.size());
    }
}

TEST(AttributeIndex, PicksTheBitOfEachIndex) {
    const uint32_t bits[] = {0x1, 0x20, 0x4, 0x2, 0x800, 0x2000};
    for (int i = 0; i < kAttrIndexCount; ++i) {
        EXPECT_TRUE(AttributeIsSet(i, bits[i])) << i;
        EXPECT_FALSE(AttributeIsSet(i, 0xFFFFFFFFu & ~bits[i])) << i;
    }
    EXPECT_FALSE(AttributeIsSet(-1, 0xFFFFFFFFu));
    EXPECT_FALSE(AttributeIsSet(6, 0xFFFFFFFFu));
}

}  // namespace
}  // namespace korv
