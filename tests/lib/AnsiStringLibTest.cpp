/*
 * Checks text routines against tables of exact results: character classes, searches, comparisons
 * that ignore case, number readers, field splitting and number formatting. Positions in a text
 * count from 1, and a search answers 0 when it finds nothing. The readers take a cursor by
 * reference and leave it at the next unread character, so their tables state both the value and
 * the new cursor. That lets one call carry on where the last one stopped.
 */
#include "lib/AnsiStringLib.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>

namespace gyrovant {
namespace {

// A std::string rather than a literal, so that the tables can join it with +: "a" + Tab compiles,
// while adding two literals does not.
const std::string Tab = "\t";

TEST(AnsiStringLibTest, CharacterClassesAreAsciiOnly) {
    // Where char is signed, codes from 128 up become negative in c, so the expected classes are
    // worked out from the int instead.
    for (int code = 0; code < 256; ++code) {
        const char c = static_cast<char>(code);
        const bool upper = code >= 'A' && code <= 'Z';
        const bool lower = code >= 'a' && code <= 'z';
        const bool digit = code >= '0' && code <= '9';
        SCOPED_TRACE(code);
        EXPECT_EQ(IsAlphaChar(c), upper || lower);
        EXPECT_EQ(IsDigitChar(c), digit);
        EXPECT_EQ(UpCaseChar(c), lower ? static_cast<char>(code - 32) : c);
        // A character that is no digit also gives 0, so the result alone cannot tell '0' from 'x'.
        EXPECT_EQ(DigitValue(c), digit ? code - '0' : 0);
    }
    EXPECT_EQ(DigitChar(0), '0');
    EXPECT_EQ(DigitChar(9), '9');
    EXPECT_EQ(DigitChar(10), 'A');
    EXPECT_EQ(DigitChar(35), 'Z');
}

struct SearchCase {
    const char* name;
    int (*search)(int, const std::string&, const std::string&);
    int start;
    std::string pattern;
    std::string text;
    int expected;
};

// Fits PosCharFrom, which takes a single character, to the signature the table needs. at(0) throws
// on an empty pattern, so rows that use it must give at least one character.
int CharSearch(int start, const std::string& pattern, const std::string& text) {
    return PosCharFrom(start, pattern.at(0), text);
}

TEST(AnsiStringLibTest, Searches) {
    // Results count from the start of the text, not from the start position: "ab" from 2 in "abab"
    // is 3. An empty pattern is found at the start position even past the end, as 9 in a text of 4
    // shows. PosTextFrom ignores ASCII case, PosCharFrom does not. In a mask '#' stands for a
    // digit and '?' for a character, space and byte FF included but TAB excluded, so "#?" fits "a1
    // " at 2.
    const SearchCase cases[] = {
        {"PosTextFrom", PosTextFrom, 1, "0x", "0X1F", 1},
        {"PosTextFrom", PosTextFrom, 2, "ab", "abab", 3},
        {"PosTextFrom", PosTextFrom, 4, "ab", "abab", 0},
        {"PosTextFrom", PosTextFrom, 9, "", "abab", 9},
        {"PosTextFrom", PosTextFrom, 1, "aab", "aaab", 2},
        {"PosTextFrom", PosTextFrom, 1, "abc", "ab", 0},
        {"PosTextFrom", PosTextFrom, 1, "\xE9", "\xC9\xE9", 2},
        {"PosCharFrom", CharSearch, 1, Tab, "key", 0},
        {"PosCharFrom", CharSearch, 3, ".", "a.b.c", 4},
        {"PosCharFrom", CharSearch, 6, ".", "a.b.c", 0},
        {"PosCharFrom", CharSearch, 1, "A", "a", 0},
        {"PosMaskFrom", PosMaskFrom, 1, "OK", "Ok", 1},
        {"PosMaskFrom", PosMaskFrom, 1, "#?", "a1 ", 2},
        {"PosMaskFrom", PosMaskFrom, 1, "?", Tab, 0},
        {"PosMaskFrom", PosMaskFrom, 1, "?", "\xFF", 1},
        {"PosMaskFrom", PosMaskFrom, 1, "##", "1a23", 3},
        {"PosMaskFrom", PosMaskFrom, 1, "#", "#", 0},
        {"PosMaskFrom", PosMaskFrom, 4, "", "ab", 4},
        {"PosMaskFrom", PosMaskFrom, 2, "yes", "yes yes", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "(" + std::to_string(c.start) + ", '" + c.pattern +
                     "', '" + c.text + "')");
        EXPECT_EQ(c.search(c.start, c.pattern, c.text), c.expected);
    }
}

// The exact number matters, not just its sign. It is the difference of the first two characters
// that differ after folding, taken as unsigned bytes: E9 against 'a' gives 233 - 65 = 168. If one
// text runs out first, it is the difference in length, so "ab" against "abcd" gives -2.
TEST(AnsiStringLibTest, Comparisons) {
    struct Case {
        std::string a, b;
        int posA, posB;
        int expected;
    };
    const Case cases[] = {
        {"abc", "ABD", 1, 1, -1},        {"abc", "ab", 1, 1, 1},
        {"ab", "abcd", 1, 1, -2},        {"", "", 1, 1, 0},
        {"a", "[", 1, 1, 'A' - '['}, // folds to upper case first
        {"\xE9", "a", 1, 1, 0xE9 - 'A'}, {"xxabc", "ABC", 3, 1, 0},
        {"abc", "zbc", 2, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.a + "' vs '" + c.b + "'");
        EXPECT_EQ(CompareTextFrom(c.a, c.b, c.posA, c.posB), c.expected);
        // These two functions take no positions, so only rows that start both texts at 1 apply to
        // them.
        if (c.posA == 1 && c.posB == 1) {
            EXPECT_EQ(CompareTextNoCase(c.a, c.b), c.expected);
            EXPECT_EQ(SameTextNoCase(c.a, c.b), c.expected == 0);
        }
    }
    EXPECT_TRUE(SameTextNoCase("-NoSplash", "-nosplash"));
    EXPECT_FALSE(SameTextNoCase("\xE9", "\xC9")); // no folding beyond ASCII
}

// One reader call: the value it gives and where it leaves the cursor.
struct ReadCase {
    std::string text;
    int cursor;
    double value;
    int cursorAfter;
};

template <typename Reader>
void CheckReads(const char* name, Reader reader, std::initializer_list<ReadCase> cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(name) + "('" + c.text + "', " + std::to_string(c.cursor) + ")");
        int cursor = c.cursor;
        // Allows four units in the last place, so 1.55 need not match to the last bit.
        // Neighbouring 32-bit integers lie much further apart, so for the integer readers this is
        // still an exact test.
        EXPECT_DOUBLE_EQ(static_cast<double>(reader(c.text, cursor)), c.value);
        EXPECT_EQ(cursor, c.cursorAfter);
    }
}

TEST(AnsiStringLibTest, IntegerReaders) {
    // Blanks, tabs, line ends and commas are skipped before the number and after it: " -42, 7"
    // leaves the cursor at 7, on the next number. A sign without digits is consumed and gives 0,
    // while "x5" gives 0 and leaves the cursor alone. Overflow keeps the low 32 bits: 4294967297
    // is 2^32 + 1 and gives 1; 4294967295 is -1 in 32 bits, so its negative gives 1 too.
    CheckReads("ParseInteger", ParseInteger,
               {
                   {" -42, 7", 1, -42, 7},
                   {" -42, 7", 7, 7, 8},
                   {"- 5", 1, -5, 4},
                   {"", 1, 0, 1},
                   {" \t\r\n,", 1, 0, 6},
                   {"+12", 1, 12, 4},
                   {"-", 1, 0, 2},
                   {"- x", 1, 0, 3},
                   {"x5", 1, 0, 1},
                   {"2147483647", 1, 2147483647, 11},
                   {"-2147483648", 1, -2147483648.0, 12},
                   {"4294967297", 1, 1, 11}, // wraps modulo 2^32
                   {"2147483648", 1, -2147483648.0, 11},
                   {"-4294967295", 1, 1, 12},
               });
    CheckReads("ParseUnsigned", ParseUnsigned,
               {
                   {"12ab", 1, 12, 3},
                   {"  12 , x", 1, 12, 8},
                   {"-3", 1, 0, 1},
                   {"ab12", 3, 12, 5},
               });
    CheckReads("ParseHex", ParseHex,
               {
                   {"1f,ff", 1, 31, 4},
                   {"1f,ff", 4, 255, 6},
                   {"xyz", 1, 0, 1},
                   {"FfFfFfFf", 1, 4294967295.0, 9},
                   {"100000001", 1, 1, 10}, // wraps in 32 bits
                   {"0x10", 1, 0, 2},       // no prefix is understood
                   {"aG", 1, 10, 2},
               });
}

TEST(AnsiStringLibTest, FloatReader) {
    // A second point is passed over and the digits after it go on as decimals, so "1.5.5" is 1.55.
    // An e is consumed even when no exponent follows: "5ex" gives 5 and stops on the x at 3.
    CheckReads("ParseFloat", ParseFloat,
               {
                   {"2.5E-1", 1, 0.25, 7},
                   {"1.5.5", 1, 1.55, 6},
                   {"-.5", 1, -0.5, 4},
                   {"0.05", 1, 0.05, 5},
                   {"3.7x", 1, 3.7, 4},
                   {"abc", 1, 0.0, 1},
                   {"  +12e2 ,7", 1, 1200.0, 10}, // the exponent's reader skips separators
                   {"5e", 1, 5.0, 3},
                   {"5ex", 1, 5.0, 3},
                   {"1 2", 1, 1.0, 2}, // no separators after the number itself
                   {"-", 1, 0.0, 2},
                   {"1e400", 1, std::numeric_limits<double>::infinity(), 6},
                   {"1e-400", 1, 0.0, 7},
               });
    // Huge exponents stay cheap and saturate.
    int cursor = 1;
    EXPECT_EQ(ParseFloat("1e2000000000", cursor), std::numeric_limits<double>::infinity());
    cursor = 1;
    // This is the lowest 32-bit exponent. Its positive counterpart does not fit in a 32-bit int,
    // so simply negating it would overflow.
    EXPECT_EQ(ParseFloat("0.5e-2147483648", cursor), 0.0);
}

// A start or cursor below 1 acts as 1: "42" read from 0 ends at 3, just as it would from 1.
TEST(AnsiStringLibTest, ReadersNeverReadBeforeTheText) {
    int cursor = 0;
    EXPECT_EQ(ParseInteger("42", cursor), 42);
    EXPECT_EQ(cursor, 3);
    cursor = -5;
    EXPECT_EQ(ParseHex("ff", cursor), 255u);
    EXPECT_EQ(PosTextFrom(-3, "b", "ab"), 2);
    EXPECT_EQ(PosCharFrom(0, 'a', "ab"), 1);
    EXPECT_EQ(PosMaskFrom(0, "#", "a1"), 2);
}

TEST(AnsiStringLibTest, WholeTextAndFields) {
    const struct {
        std::string text;
        std::int32_t expected;
    } ints[] = {{" 7 ", 7},
                {"12abc", 12},
                {"1,5", 1},
                {"", 0},
                {" ,\t", 0},
                {"abc", 0},
                {"-2147483648", std::numeric_limits<std::int32_t>::min()}};
    for (const auto& c : ints) {
        SCOPED_TRACE("TextToInt('" + c.text + "')");
        EXPECT_EQ(TextToInt(c.text), c.expected);
    }

    // Fields count from 0, unlike text positions. A closing TAB leaves one more, empty field, and
    // an index past the last field gives the empty text as well, so a caller cannot tell an empty
    // field from an absent one.
    const struct {
        std::string line;
        int index;
        std::string expected;
    } fields[] = {
        {"a" + Tab + "b" + Tab, 0, "a"},
        {"a" + Tab + "b" + Tab, 1, "b"},
        {"a" + Tab + "b" + Tab, 2, ""},
        {"a" + Tab + "b" + Tab, 5, ""},
        {"key", 0, "key"},
        {"key", 1, ""},
        {"", 0, ""},
        {Tab + Tab + "c", 2, "c"},
        {"Sectors" + Tab + "12", 1, "12"},
        // A negative index names no field, however many TABs follow.
        {"a" + Tab + "b" + Tab + "c", -1, ""},
        {"a" + Tab + "b" + Tab + "c", std::numeric_limits<int>::min(), ""},
    };
    for (const auto& c : fields) {
        SCOPED_TRACE("TabField('" + c.line + "', " + std::to_string(c.index) + ")");
        EXPECT_EQ(TabField(c.line, c.index), c.expected);
    }

    const struct {
        std::string text, expected;
    } paths[] = {{"C:\\Games\\Wheel\\", "C:\\Games\\Wheel"},
                 {"C:\\", "C:"},
                 {"", ""},
                 {"a\\\\", "a\\"},
                 {"a/", "a/"}};
    for (const auto& c : paths) {
        SCOPED_TRACE("StripTrailingBackslash('" + c.text + "')");
        EXPECT_EQ(StripTrailingBackslash(c.text), c.expected);
    }
}

TEST(AnsiStringLibTest, Formatters) {
    // FixedToText puts the point the given number of digits from the right and fills up with
    // zeros: 5 with 2 decimals is 0.05. Padding widths are minimums and count the sign, so 1234 at
    // width 2 stays whole. The lowest 32-bit value has rows of its own because its magnitude,
    // 2147483648, does not fit in a signed 32-bit integer.
    const struct {
        std::string actual, expected;
    } cases[] = {
        {IntToText(0), "0"},
        {IntToText(-7), "-7"},
        {IntToText(2147483647), "2147483647"},
        {IntToText(std::numeric_limits<std::int32_t>::min()), "-2147483648"},
        {UIntToText(4294967295u), "4294967295"},
        {IntToTextPadded(7, 3), "007"},
        {IntToTextPadded(1234, 2), "1234"},
        {IntToTextPadded(0, 0), "0"},
        {IntToTextPadded(-5, 3), "-05"}, // zeros never go in front of the sign
        {FixedToText(-1234, 2), "-12.34"},
        {FixedToText(5, 2), "0.05"},
        {FixedToText(-5, 2), "-0.05"},
        {FixedToText(42, 0), "42"},
        {FixedToText(1000000000, 9), "1.000000000"},
        {FixedToText(std::numeric_limits<std::int32_t>::min(), 3), "-2147483.648"},
        {FixedToText(std::numeric_limits<std::int32_t>::min(), 0), "-2147483648"},
        {UIntToHex(0), "0"},
        {UIntToHex(255), "FF"},
        {UIntToHex(static_cast<std::uint32_t>(-1)), "FFFFFFFF"},
        {UIntToHex(0x80000000u), "80000000"},
        {UIntToHexPadded(10, 4), "000A"},
        {UIntToHexPadded(0x12345, 2), "12345"},
        {UIntToBase(35, 36), "Z"},
        {UIntToBase(0, 2), "0"},
        {UIntToBase(5, 2), "101"},
        {UIntToBase(4294967295u, 2), std::string(32, '1')},
        {UIntToBase(4294967295u, 36), "1Z141Z3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.actual, c.expected);
    }
}

} // namespace
} // namespace gyrovant
