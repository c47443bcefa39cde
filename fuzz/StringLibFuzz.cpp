// Every text function of the string utilities on arbitrary text, positions and cursors:
// found positions lie inside the text and really match, cursors never go below 1 or back,
// and numbers written as text read back as the same numbers.

#include "fuzz/FuzzInput.h"
#include "lib/AnsiStringLib.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace gyrovant;

namespace {

// Signed 64-bit, so that sums with int positions near the limits cannot overflow, and no
// comparison mixes signed with unsigned.
std::int64_t Length(const std::string& s) {
    return static_cast<std::int64_t>(s.size());
}

std::string Upper(std::string s) {
    for (char& c : s)
        c = UpCaseChar(c);
    return s;
}

// The mask character alone decides the rule: '#' takes one digit, '?' one byte of 32 or more
// (bytes above 127 included, thanks to the cast), anything else itself in either case.
bool MaskMatches(char maskChar, char c) {
    if (maskChar == '#') return c >= '0' && c <= '9';
    if (maskChar == '?') return static_cast<unsigned char>(c) >= 32;
    return UpCaseChar(maskChar) == UpCaseChar(c);
}

// The first position at or after start (1-based) where match holds for all m characters.
template <typename Match>
std::int64_t FirstMatch(std::int64_t start, std::int64_t m, const std::string& text, Match match) {
    // A start below 1 searches from 1. In a text of 5 with m of 2 the last position tried is 4;
    // when m exceeds what is left, the loop ends at once and the answer is 0.
    for (std::int64_t p = std::max<std::int64_t>(start, 1); p + m - 1 <= Length(text); ++p) {
        bool all = true;
        for (std::int64_t i = 0; i < m && all; ++i)
            all = match(i, text[p - 1 + i]);
        if (all) return p;
    }
    return 0;
}

void CheckSearches(int start, char c, const std::string& pattern, const std::string& text) {
    const std::int64_t m = Length(pattern);
    const int found = PosTextFrom(start, pattern, text);
    // An empty pattern is found at start itself, even at 0, below it or past the end. FirstMatch
    // would turn a start of -3 into 1, so this case is checked apart.
    if (m == 0) {
        FUZZ_CHECK(found == start);
    } else {
        FUZZ_CHECK(found == FirstMatch(start, m, text, [&](std::int64_t i, char t) {
                       return UpCaseChar(pattern[i]) == UpCaseChar(t);
                   }));
    }

    const int masked = PosMaskFrom(start, pattern, text);
    if (m == 0) {
        FUZZ_CHECK(masked == start);
    } else {
        FUZZ_CHECK(masked == FirstMatch(start, m, text, [&](std::int64_t i, char t) {
                       return MaskMatches(pattern[i], t);
                   }));
    }

    // Unlike the two pattern searches, this one tells upper from lower case.
    const int at = PosCharFrom(start, c, text);
    FUZZ_CHECK(at == FirstMatch(start, 1, text, [&](std::int64_t, char t) { return t == c; }));
}

int Sign(std::int64_t v) {
    return (v > 0) - (v < 0);
}

void CheckComparison(const std::string& a, const std::string& b, int posA, int posB) {
    const int result = CompareTextFrom(a, b, posA, posB);
    // Swapping the texts together with their positions must flip the sign, also for positions
    // outside the texts.
    FUZZ_CHECK(Sign(CompareTextFrom(b, a, posB, posA)) == -Sign(result));
    FUZZ_CHECK(CompareTextFrom(a, a, posA, posA) == 0);
    // From positions inside the texts (or just past their ends) the sign is the order of the
    // upper-cased tails.
    if (posA >= 1 && posA <= Length(a) + 1 && posB >= 1 && posB <= Length(b) + 1) {
        // A position one past the end gives an empty tail; anything further would make substr
        // throw, hence the bounds above.
        const std::string tailA = Upper(a.substr(static_cast<std::size_t>(posA - 1)));
        const std::string tailB = Upper(b.substr(static_cast<std::size_t>(posB - 1)));
        const auto order = std::lexicographical_compare_three_way(
            tailA.begin(), tailA.end(), tailB.begin(), tailB.end(), [](char x, char y) {
                // Bytes compare as unsigned, so 0xE9 sorts after 'Z' even where plain char is
                // signed.
                return static_cast<unsigned char>(x) <=> static_cast<unsigned char>(y);
            });
        FUZZ_CHECK(Sign(result) == (order < 0 ? -1 : order > 0 ? 1 : 0));
    }
    FUZZ_CHECK(SameTextNoCase(a, b) == (Upper(a) == Upper(b)));
    FUZZ_CHECK(SameTextNoCase(a, b) == (CompareTextNoCase(a, b) == 0));
}

// A reader leaves its cursor at 1 or more, never before where it started, and never past
// the end of the text unless it started there.
template <typename Reader> void CheckCursor(const std::string& text, int start, Reader read) {
    int cursor = start;
    read(text, cursor);
    FUZZ_CHECK(cursor >= 1);
    FUZZ_CHECK(cursor >= start);
    // With a text of 3, a start of -5 must end from 1 to 4, while a start of 10 must stay at 10.
    FUZZ_CHECK(std::int64_t{cursor} <= std::max<std::int64_t>(Length(text) + 1, start));
}

void CheckReaders(const std::string& text, int start) {
    CheckCursor(text, start, [](const std::string& t, int& c) { SkipSeparators(t, c); });
    CheckCursor(text, start, [](const std::string& t, int& c) { ParseUnsigned(t, c); });
    CheckCursor(text, start, [](const std::string& t, int& c) { ParseInteger(t, c); });
    CheckCursor(text, start, [](const std::string& t, int& c) { ParseFloat(t, c); });
    CheckCursor(text, start, [](const std::string& t, int& c) { ParseHex(t, c); });

    // Whatever number the text begins with, its canonical form reads back as that number.
    const std::int32_t value = TextToInt(text);
    FUZZ_CHECK(TextToInt(IntToText(value)) == value);
    int cursor = start;
    // This reads from an arbitrary cursor, so the number may come from the middle of the text or
    // from past its end.
    const std::int32_t parsed = ParseInteger(text, cursor);
    FUZZ_CHECK(TextToInt(IntToText(parsed)) == parsed);
}

void CheckFields(const std::string& line, int index) {
    // Even an empty line has one field, and a TAB at the end opens an empty last one: "a" and a
    // TAB make two fields. Indexes count from 0.
    std::vector<std::string> fields{std::string()};
    for (char c : line) {
        if (c == '\t') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    const std::string field = TabField(line, index);
    if (index < 0 || static_cast<std::size_t>(index) >= fields.size()) {
        FUZZ_CHECK(field.empty());
    } else {
        FUZZ_CHECK(field == fields[static_cast<std::size_t>(index)]);
    }

    const std::string stripped = StripTrailingBackslash(line);
    if (!line.empty() && line.back() == '\\') {
        // Just one backslash goes, so a line ending in two keeps the first.
        FUZZ_CHECK(stripped == line.substr(0, line.size() - 1));
    } else {
        FUZZ_CHECK(stripped == line);
    }
}

void CheckRoundTrips(std::int32_t value, int width, int decimals, int base) {
    // The same 32 bits read as unsigned, so -1 also tests 4294967295.
    const auto bits = static_cast<std::uint32_t>(value);
    FUZZ_CHECK(TextToInt(IntToText(value)) == value);
    FUZZ_CHECK(TextToInt(IntToTextPadded(value, width)) == value);
    // Padding only ever lengthens the text, to the width.
    FUZZ_CHECK(Length(IntToTextPadded(value, width)) ==
               std::max<std::int64_t>(width, Length(IntToText(value))));

    int cursor = 1;
    FUZZ_CHECK(static_cast<std::uint32_t>(ParseUnsigned(UIntToText(bits), cursor)) == bits);
    cursor = 1;
    FUZZ_CHECK(ParseHex(UIntToHex(bits), cursor) == bits);
    cursor = 1;
    FUZZ_CHECK(ParseHex(UIntToHexPadded(bits, width), cursor) == bits);
    FUZZ_CHECK(UIntToBase(bits, 16) == UIntToHex(bits));
    FUZZ_CHECK(UIntToBase(bits, 10) == UIntToText(bits));

    // Digits in any base add up to the value again.
    const std::string digits = UIntToBase(bits, base);
    // Wider than the value, so that a surplus leading digit shows up in the sum instead of
    // wrapping away. "FF" in base 16 gives 15, then 15 * 16 + 15 = 255.
    std::uint64_t sum = 0;
    for (char c : digits) {
        // A lower-case 'a' would come out as 42, beyond the largest base of 36, so the check below
        // accepts capitals only.
        const int digit = (c >= '0' && c <= '9') ? c - '0' : c - 'A' + 10;
        FUZZ_CHECK(digit >= 0 && digit < base);
        sum = sum * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
    FUZZ_CHECK(sum == bits);

    cursor = 1;
    // A double holds every 32-bit integer exactly, so plain equality is right here.
    FUZZ_CHECK(ParseFloat(IntToText(value), cursor) == static_cast<double>(value));
    const std::string fixed = FixedToText(value, decimals);
    cursor = 1;
    double f = ParseFloat(fixed, cursor);
    // The cursor counts from 1, so one past the size means that the whole text was read as the
    // number.
    FUZZ_CHECK(static_cast<std::size_t>(cursor) == fixed.size() + 1);
    for (int i = 0; i < decimals; ++i)
        f *= 10.0;
    // Scaling back up is inexact in binary, but the nearest whole number must still be the value:
    // for 12345 with 2 decimals, f ends within 0.5 of 12345.
    FUZZ_CHECK(std::fabs(f - static_cast<double>(value)) < 0.5);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput in(data, size);
    // The order of these reads is the layout of a saved input: changing it gives existing inputs
    // another meaning. Rest comes last because it takes what remains.
    const int start = in.SmallOrAny();
    const int other = in.SmallOrAny();
    const char c = static_cast<char>(in.Byte());
    const std::int32_t value = in.Int32();
    // The remainder keeps its sign, so widths lie between -39 and 39.
    const int width = in.SmallOrAny() % 40;
    const int decimals = in.Byte() % 10;
    const int base = 2 + in.Byte() % 35;
    const std::string pattern = in.Text();
    const std::string text = in.Rest();

    CheckSearches(start, c, pattern, text);
    CheckComparison(pattern, text, start, other);
    // Not a mere repeat: the check of a text against itself covers only the first argument.
    CheckComparison(text, pattern, other, start);
    CheckReaders(text, start);
    CheckFields(text, start);
    CheckFields(text, other);
    CheckRoundTrips(value, width, decimals, base);
    return 0;
}
