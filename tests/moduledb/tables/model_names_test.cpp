// Model names by family, sub-type and board options.
#include <gtest/gtest.h>
#include <set>

#include "moduledb/tables/model_names.h"
#include "moduledb/tables/name_tables.h"

namespace model_names_tests {

namespace {

// AppendModelName adds to the string it is given, so prefix shows that text already there is kept.
// With the default empty prefix the result is the model name alone.
std::string Name(const tmodelfields& m, int sid = 0, const std::string& prefix = "") {
    std::string out = prefix;
    AppendModelName(m, sid, &out);
    return out;
}

// Sets just the type and sub-type; the other fields keep the defaults of tmodelfields, and tests
// set the ones their rule depends on.
tmodelfields Module(int type, int subType = 0) {
    tmodelfields m;
    m.type = type;
    m.subType = subType;
    return m;
}

TEST(ModelName, Type17BySubType) {
    // Taken from the table, so the test checks the suffix rules and not the spelling of the family
    // name.
    const std::string family = G_ModuleFamilyName[17];
    EXPECT_EQ(Name(Module(17, 0)), family + "2v");
    EXPECT_EQ(Name(Module(17, 7)), family + "8U");
    EXPECT_EQ(Name(Module(17, 8)), "Ostrell-2v");
    EXPECT_EQ(Name(Module(17, 64)), "Halvard 4H");
    EXPECT_EQ(Name(Module(17, 65)), "Halvard 2H2U");
    // A search with position 0 can match only at the start, so this checks the beginning of the
    // name and leaves the rest open.
    EXPECT_EQ(Name(Module(17, 120)).rfind("Brennic ", 0), 0u);
    EXPECT_EQ(Name(Module(17, 9), 0, "ID 01 Subid 1 : "), "ID 01 Subid 1 : "); // nothing appended
}

TEST(ModelName, OstrellTeqAndRuv) {
    const std::string o = G_ModuleFamilyName[18];
    EXPECT_EQ(Name(Module(18, 0)), o + "-4a");
    // Bit 0x80 adds the "1v" part, the same bit that adds the fifth input in the Ostrell fillers.
    EXPECT_EQ(Name(Module(18, 66 | 0x80)), o + "-4a1v");
    EXPECT_EQ(Name(Module(18, 64)), o + "-4U");
    EXPECT_EQ(Name(Module(18, 5)), o + "-4d");

    const std::string t = G_ModuleFamilyName[19];
    // One object is changed step by step, so each name depends on fields set earlier: teqMBReg 4
    // is read with teqState 16, while 15, 0 and 5 are read with teqState 0. The final number is
    // outputCount.
    tmodelfields teq = Module(19);
    teq.outputCount = 4;
    teq.teqState = 16;
    teq.teqMBReg = 7;
    EXPECT_EQ(Name(teq), t + "16a-4");
    teq.teqMBReg = 4;
    EXPECT_EQ(Name(teq), t + "16d-4");
    teq.teqState = 0;
    teq.teqMBReg = 15;
    EXPECT_EQ(Name(teq), t + "32a-4");
    teq.teqMBReg = 0;
    EXPECT_EQ(Name(teq), t + "32d-4");
    teq.teqMBReg = 5;
    EXPECT_EQ(Name(teq), t + "16a16d-4");

    const std::string r = G_ModuleFamilyName[20];
    EXPECT_EQ(Name(Module(20, 0)), r + "1U-1");
    EXPECT_EQ(Name(Module(20, 1)), r + "1U-2");
    EXPECT_EQ(Name(Module(20, 2)), r);
    EXPECT_EQ(Name(Module(20, 3)), r + "1U-4");
    EXPECT_EQ(Name(Module(5)), G_ModuleFamilyName[5]);
    EXPECT_EQ(Name(Module(0x7F)), ""); // beyond the family table
}

TEST(ModelName, VariantRulesPerSubId) {
    // Family 13, standard board: the slot bytes of the asked sub-ID decide.
    tmodelfields m = Module(13);
    // Slot 1 alone is set, so sub-ID 0 and sub-ID 1 of the same module must give different names.
    m.slotBoard[1] = 1;
    m.slotDigital[1] = 2;
    m.slotOptA[1] = 1;
    const std::string base = G_ModuleFamilyName[13];
    const std::string plain = Name(m, 0);
    const std::string digitalA = Name(m, 1);
    EXPECT_NE(plain, digitalA);
    m.slotOptA[1] = 0;
    m.slotOptH[1] = 1;
    const std::string digitalH = Name(m, 1); // digital outputs on an H board: the H board's code
    // On an H board the digital count makes no difference: with it cleared the name stays the
    // same.
    m.slotDigital[1] = 0;
    EXPECT_EQ(Name(m, 1), digitalH);
    EXPECT_NE(digitalH, base);
    m.slotOptH[1] = 0;
    EXPECT_EQ(Name(m, 1), base); // upper board with no option: no code
    // Family 15, second variant: the Q form comes before everything.
    tmodelfields q = Module(15);
    q.boardVariant = 1;
    q.moduleOptionBits = 0x40;
    const std::string qForm = Name(q);
    q.moduleOptionBits = 0;
    EXPECT_NE(Name(q), qForm);
    // Other variants add nothing.
    tmodelfields other = Module(15);
    other.boardVariant = 2;
    EXPECT_EQ(Name(other), G_ModuleFamilyName[15]);
    // Every rule of every group gives its own code.
    for (int variant : {0, 1}) {
        for (int family : {13, 15}) {
            std::set<std::string> codes;
            tmodelfields v = Module(family);
            v.boardVariant = variant;
            // Tries all 32 combinations of the five slot flags. For example, bits 9 is 1 + 8 and
            // sets slotBoard and slotOptA.
            for (int bits = 0; bits < 32; ++bits) {
                v.slotBoard[0] = (bits & 1) ? 1 : 0;
                v.slotDigital[0] = (bits & 2) ? 1 : 0;
                v.slotOptD[0] = (bits & 4) ? 1 : 0;
                v.slotOptA[0] = (bits & 8) ? 1 : 0;
                v.slotOptH[0] = (bits & 16) ? 1 : 0;
                codes.insert(Name(v));
            }
            // Set after the loop, so the 32 combinations run without the option bit; v is built
            // anew for each family and variant, so the bit does not carry over.
            v.moduleOptionBits = 0x40;
            codes.insert(Name(v));
            const size_t expected = variant == 0 ? 7 : 8;
            // Combinations without a code give the bare family name, which must not count. Two
            // rules sharing a code would collapse into one set entry and bring the size below the
            // expected 7 or 8.
            codes.erase(std::string(G_ModuleFamilyName[family])); // combinations with no code
            EXPECT_EQ(codes.size(), expected) << family << "/" << variant;
        }
    }
}

} // namespace

} // namespace model_names_tests
